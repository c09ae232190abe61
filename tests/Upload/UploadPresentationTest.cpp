// What the user is shown: UploadStatus values for finished and rejected uploads, the size limit from
// the cloud configuration, and the throttled-extension notice shown once per path until it uploads.
#include <gtest/gtest.h>

#include "Upload/UploadEvents.h"
#include "Upload/UploadObservers.h"
#include "UploadTestSupport.h"

namespace upload {
namespace {

using namespace upload::test;
using Lines = std::vector<std::string>;

struct Presented {
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<ConfigurationProvider> config = std::make_shared<ConfigurationProvider>();
    UploadPresenterObserver observer{host, config};

    Lines after(const cqrs::EventPtr& e)
    {
        auto before = host->journal.lines().size();
        EXPECT_TRUE(observer.handle(e));
        auto lines = host->journal.lines();
        return Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
    }
};

cqrs::EventPtr finished(const std::string& path, UploadResult result, bool fileRemoved = false)
{
    UploadFinishedEvent e;
    e.id = "U", e.cloudPath = path, e.result = std::move(result);
    if (fileRemoved)
        e.fileRemoved = true;
    return event(std::move(e));
}

cqrs::EventPtr invalidated(const std::string& path, UploadValidationFailureReason reason)
{
    UploadInvalidatedEvent e;
    e.id = "U", e.cloudPath = path, e.reason = reason;
    return event(std::move(e));
}

TEST(UploadStatusPresentation, StatusCasesCarryTheirValues)
{
    struct Case {
        UploadStatus status;
        std::string_view name;
        std::string path, conflictPath, filename;
        std::int64_t size;
    };
    Case cases[] = {
        {UploadStatus::conflict("/a", "/a (1)"), "conflict", "/a", "/a (1)", "", 0},
        {UploadStatus::uploadFailed("f.gdoc"), "uploadFailed", "", "", "f.gdoc", 0},
        {UploadStatus::createFailed("f"), "createFailed", "", "", "f", 0},
        {UploadStatus::outOfSizeLimit(1 << 20), "outOfSizeLimit", "", "", "", 1 << 20},
        {UploadStatus::invalidParent("/Shared/x"), "invalidParent", "/Shared/x", "", "", 0},
        {UploadStatus::cancelled(), "cancelled", "", "", "", 0},
        {UploadStatus::fileLocked(), "fileLocked", "", "", "", 0},
        {UploadStatus::permissionDenied(), "permissionDenied", "", "", "", 0},
        {UploadStatus::outOfSpace(), "outOfSpace", "", "", "", 0},
        {UploadStatus::noConnection(), "noConnection", "", "", "", 0},
        {UploadStatus::excludedExtension(), "excludedExtension", "", "", "", 0},
        {UploadStatus::activeDatabaseFile(), "activeDatabaseFile", "", "", "", 0},
        {UploadStatus::tooManyRequests(), "tooManyRequests", "", "", "", 0},
        {UploadStatus::unknown(), "unknown", "", "", "", 0},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        EXPECT_EQ(static_cast<std::size_t>(c.status.base), index);  // the cases in their order
        EXPECT_EQ(toString(c.status.base), c.name);
        EXPECT_EQ(c.status.path, c.path) << c.name;
        EXPECT_EQ(c.status.conflictPath, c.conflictPath) << c.name;
        EXPECT_EQ(c.status.filename, c.filename) << c.name;
        EXPECT_EQ(c.status.size, c.size) << c.name;
    }
}

TEST(UploadStatusPresentation, FinishedUploadsByResult)
{
    struct Case {
        UploadResult result;
        Lines presented;
    };
    Case cases[] = {
        {UploadResult::succeeded({std::nullopt, "e", std::nullopt}), {}},
        {UploadResult::succeeded({std::nullopt, "e", std::string("/Shared/Docs/report (1).gdoc")}),
         {"present conflict /Shared/Docs/report.gdoc /Shared/Docs/report (1).gdoc"}},
        {UploadResult::aborted(), {"present cancelled"}},
        {UploadResult::failed(UploadFailureReason::googleDocFile), {"present uploadFailed report.gdoc"}},
        {UploadResult::failed(UploadFailureReason::fileValidationFailed), {"present createFailed report.gdoc"}},
        {UploadResult::failed(UploadFailureReason::permissionDenied), {"present permissionDenied"}},
        {UploadResult::failed(UploadFailureReason::fileLocked), {"present fileLocked"}},
        {UploadResult::failed(UploadFailureReason::outOfSpace), {"present outOfSpace"}},
        {UploadResult::failed(UploadFailureReason::noConnection), {"present noConnection"}},
        {UploadResult::failed(UploadFailureReason::tooManyRequests), {"present tooManyRequests"}},
        {UploadResult::failed(UploadFailureReason::internalServerError), {"present unknown"}},
        {UploadResult::failed(UploadFailureReason::malwareDetected), {"present unknown"}},
        {UploadResult::failed(UploadFailureReason::fileExists), {"present unknown"}},
    };
    Presented presented;
    for (const auto& c : cases)
        EXPECT_EQ(presented.after(finished("/Shared/Docs/report.gdoc", c.result)), c.presented) << toString(c.result.base);
    // An upload its file's removal ended tells of no failure: the file was removed on purpose.
    EXPECT_EQ(presented.after(finished("/Shared/Docs/report.gdoc", UploadResult::aborted(), true)), Lines{});
    // A trailing "/" is not the file name.
    EXPECT_EQ(UploadPresenterObserver::statusFor(UploadFailureReason::googleDocFile, "/Docs/sheet.gsheet/").filename, "sheet.gsheet");
    EXPECT_FALSE(presented.observer.handle(event(UploadStartedEvent{})));
}

TEST(UploadStatusPresentation, RejectedUploadsByReason)
{
    using R = UploadValidationFailureReason;
    struct Case {
        nlohmann::json configuration;
        R reason;
        Lines presented;
    };
    Case cases[] = {
        {{{"maxFileSize", 5000000}}, R::fileTooLarge, {"present outOfSizeLimit 5000000"}},
        {{{"maxFileSize", "5000000"}}, R::fileTooLarge, {}},
        {nlohmann::json::object(), R::fileTooLarge, {}},
        {{}, R::excludedExtension, {"present excludedExtension"}},
        {{}, R::invalidParent, {"present invalidParent /Shared/x.txt"}},
        {{}, R::noContents, {}},
        {{}, R::pathTooLong, {}},
        {{}, R::nameTooLong, {}},
        {{}, R::invalidFilename, {}},
        {{}, R::invalidFileHeader, {}},
        {{}, R::missingVersion, {}},
    };
    Presented presented;
    for (const auto& c : cases) {
        presented.config->set(c.configuration);
        EXPECT_EQ(presented.after(invalidated("/Shared/x.txt", c.reason)), c.presented) << toString(c.reason);
    }
}

TEST(UploadStatusPresentation, ThrottledExtensionIsShownOncePerPathUntilItUploads)
{
    Presented presented;
    auto throttled = [&](const std::string& path) {
        return presented.after(invalidated(path, UploadValidationFailureReason::throttledExtension));
    };
    EXPECT_EQ(throttled("/a/db.sqlite"), (Lines{"present activeDatabaseFile"}));
    EXPECT_EQ(throttled("/A/DB.SQLITE"), Lines{});
    EXPECT_EQ(throttled("/b/db.sqlite"), (Lines{"present activeDatabaseFile"}));
    presented.after(finished("/a/db.sqlite", UploadResult::failed(UploadFailureReason::unknownIssue)));
    EXPECT_EQ(throttled("/a/db.sqlite"), Lines{});
    presented.after(finished("/a/db.sqlite", UploadResult::succeeded({std::nullopt, "e", std::nullopt})));
    EXPECT_EQ(throttled("/a/db.sqlite"), (Lines{"present activeDatabaseFile"}));
}

}  // namespace
}  // namespace upload
