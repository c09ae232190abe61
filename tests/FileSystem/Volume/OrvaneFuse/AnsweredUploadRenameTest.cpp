// A new file renamed on the drive just as the service's answer to its upload comes back, over the fake
// cloud with the real cloud file system, metadata database, record of uploads in progress and the daemon's
// handler of finished uploads: the service made the file's item under the old name already, and the
// rename found no item of it (its folder's listing in memory predates it). Whichever of the rename and
// the recording of the upload's item comes first, the file ends under its new name only, in the cloud,
// the metadata database and its folder's listing. Before, the item stayed under the old name in the cloud
// and came back in the folder, and the new name never reached the cloud.
#include <fcntl.h>

#include <future>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/DKUploadFinishedHandler.h"
#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"

namespace {

struct AnswerCase {
    const char* label;
    bool recordedBeforeTheRename;  // the item is recorded between the rename's look-up and its note
    friend void PrintTo(const AnswerCase& test, std::ostream* out) { *out << test.label; }
};

class AnsweredUploadRename : public CloudFSFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnsweredUploadRename, EndsUnderTheNewNameOnly)
{
    const auto& test = GetParam();
    const std::string contents = "the report, saved twice";
    auto provider = std::make_shared<DKUploadDataProvider>(nullptr, nullptr);
    DKUploadFinishedHandler::Collaborators c;
    c.metadataDb = m_storage.get();
    c.downloadedFiles = &m_downloaded;
    c.userName = "owner";
    c.versionUploaded = [this](const std::string& path, const std::string& entryId) { m_fuse->uploadFinished(path, entryId); };
    c.landingOf = [provider](const std::string& path, const std::function<void()>& recordHere) {
        using Landing = DKUploadFinishedHandler::Collaborators::Landing;
            auto landed = provider->landingOf(path, recordHere);
            return landed ? std::optional<Landing>(Landing{landed->path, landed->inTheCloud}) : std::nullopt;
    };
    c.moveUploadedItem = [this](const std::string& source, const std::string& destination) {
        std::optional<Error> error;
        return m_api->moveItemAtPath(source, destination, error);
    };
    c.storedFolderChanged = [this](const std::string& folder) { m_listing->clearCacheForPath(folder); };
    auto finishing = std::make_shared<DKUploadFinishedHandler>(std::move(c));

    // The folder listed before the file reached the cloud; the file written and handed to its upload.
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    auto created = m_fuse->createFileAtPath("/Docs/report.md", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(created) << created.error().message;
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/report.md", *created, contents.data(), contents.size(), 0));
    m_fuse->releaseFileAtPath("/Docs/report.md", *created);
    ASSERT_TRUE(m_uploading->isUploadInProgressAtPath("/Docs/report.md"));
    // The service carried the upload out; its answer is on the way to the daemon.
    writeCloudFile("Docs/report.md", contents);
    m_cloud->rescan();

    std::atomic<bool> recorded = false;
    auto answer = [&] {
        finishing->handleSuccess("/Docs/report.md", "/uploads/U1/report.md", std::nullopt, "E-1", std::nullopt,
                                 static_cast<std::int64_t>(contents.size()), upload::dateFromSecondsSince1970(1'700'000'000));
        recorded = true;
    };
    m_uploading->setOnLocalRename([&](const std::string& source, const std::string& destination) {
        if (test.recordedBeforeTheRename && !recorded) {
            // On the engine's own thread, as the daemon records it.
            auto elsewhere = std::async(std::launch::async, answer);
            ASSERT_EQ(elsewhere.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        }
        provider->fileRenamedLocally(source, destination);
    });
    ASSERT_TRUE(m_fuse->moveItemAtPath("/Docs/report.md", "/Docs/data.md", FuseMoveOptions::none));
    if (!recorded)
        answer();

    EXPECT_EQ(cloudFile("Docs/data.md"), contents);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/report.md"));
    EXPECT_TRUE(m_storage->itemAtPath("/Docs/data.md"));
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/report.md"));
    auto names = m_fuse->contentsOfDirectoryAtPath("/Docs");
    ASSERT_TRUE(names) << names.error().message;
    EXPECT_NE(std::find(names->begin(), names->end(), "data.md"), names->end()) << testing::PrintToString(*names);
    EXPECT_EQ(std::find(names->begin(), names->end(), "report.md"), names->end()) << testing::PrintToString(*names);
    EXPECT_EQ(localFile("Docs/data.md"), contents);
}

INSTANTIATE_TEST_SUITE_P(Orders, AnsweredUploadRename,
                         ::testing::Values(AnswerCase{"RecordedAfterTheRename", false},
                                           AnswerCase{"RecordedAsTheRenameFoundNoItem", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
