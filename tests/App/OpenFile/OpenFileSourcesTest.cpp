// What the application's co-editing sessions follow: a session over the application's uploads source
// learns of its document's upload, skip and finished upload from the real upload service's events as a
// daemon reports them; before the service is handed over it knows of none.
#include <gtest/gtest.h>

#include "App/OpenFile/AppOpenFileSources.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/Collaboration/CollaborationSessionViewModel.h"
#include "Services/UploadService/DKUploadService.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"
#include "tests/support/WaitFor.h"

namespace {

constexpr const char* kDocument = "/Shared/Plan.docx";

class IdleFlow final : public CollaborationSessionFlowDelegate {
public:
    void launch(const std::string&) override {}
    void restart() override {}
    void cancel() override {}
};

struct SourcesWorld {
    std::shared_ptr<OVListenersDispatcher> bus = OVListenersDispatcher::create();
    std::shared_ptr<DKUploadService> uploadService;
    std::shared_ptr<AppOpenFileSources> sources = AppOpenFileSources::create(bus, nullptr);
    std::shared_ptr<Drive> drive = makeDrive("D1", "/mnt/d1");
    std::shared_ptr<IdleFlow> flow = std::make_shared<IdleFlow>();

    SourcesWorld()
    {
        DKUploadService::Collaborators parts;
        parts.listenersDispatcher = bus;
        uploadService = DKUploadService::create(parts);
        (void)uploadService->start();
    }

    std::shared_ptr<CollaborationSessionViewModel> session()
    {
        CollaborationSessionViewModel::Collaborators parts;
        parts.integrationsProvider = std::make_shared<FixedIntegrations>();
        parts.connectionMonitor = std::make_shared<SwitchedConnection>();
        parts.uploadsProvider = sources->uploads;
        parts.skippedFilesProvider = sources->skippedFiles;
        parts.skippedFilesManager = sources->skippedFiles;
        parts.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        return CollaborationSessionViewModel::create(kDocument, drive, "file-1", parts, flow);
    }

    // A daemon's progress report of drive D1.
    void report(nlohmann::json params)
    {
        params["driveId"] = "D1";
        uploadService->handleProgress(params);
    }
};

nlohmann::json uploading(const std::string& path, int sent, int total)
{
    return {{"uploadingFiles", {{"updated", {{{"path", path}, {"status", "started"}, {"bytesSent", sent}, {"bytesToSend", total}}}}}}};
}

}  // namespace

TEST(OpenFileSources, ASessionFollowsItsDocumentsUploadSkipAndFinishFromTheUploadServicesEvents)
{
    SourcesWorld world;
    // Before the upload service is handed over nothing is known.
    world.report(uploading(kDocument, 1, 4));
    EXPECT_TRUE(world.sources->uploads->scheduledUploads("D1").empty());
    world.sources->uploads->setUploadService(world.uploadService);

    // A session made while its document uploads starts from that upload.
    EXPECT_EQ(world.session()->state(), CollaborationStepState::working(0.25));

    auto model = world.session();
    std::atomic<int> changes = 0;
    model->observe([&] { ++changes; });
    struct Step {
        const char* name;
        nlohmann::json report;
        CollaborationStepState expected;
    };
    const Step steps[] = {
        {"more bytes sent", uploading(kDocument, 3, 4), CollaborationStepState::working(0.75)},
        {"another document's upload is not its own", uploading("/Shared/Other.docx", 1, 2), CollaborationStepState::working(0.75)},
        {"skipped: the file is in use", {{"uploadingFiles", {{"removed", {kDocument}}}},
                                         {"skippedFiles", {{"updated", {{{"path", kDocument}, {"skip_reason", "fileInUse"}}}}}}},
         CollaborationStepState::failed(8)},
        {"skip gone and uploaded", {{"skippedFiles", {{"removed", {kDocument}}}},
                                    {"recentlyUploaded", {{"updated", {{{"path", kDocument}, {"entryId", "e1"}, {"timestamp", 1700000000}}}}}}},
         CollaborationStepState::ready()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        world.report(step.report);
        EXPECT_TRUE(waitFor([&] { return model->state() == step.expected; })) << "the session did not learn of it";
    }
    EXPECT_GE(changes.load(), 3);
}
