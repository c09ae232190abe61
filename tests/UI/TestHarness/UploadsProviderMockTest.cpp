// The test harness's uploads for the co-editing session, from scenario documents decoded as test mode
// decodes them: the default has no uploads, a drive's scheduled uploads leave out the transferred ones and
// match the drive exactly, an observer hears the list once, and what an entry must hold.
#include <gtest/gtest.h>

#include "Components/UIKit/TestHarness/UploadsProviderMock.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

// Builds upload documents as JSON, puts them into a scenario and checks what comes out on the
// other side. Entries made here, with one of the shared states below, form the uploadScenario
// section that the mock is constructed over. Two tests read the mock's list both ways, by asking
// for one drive and by observing. The last one goes below the mock: it feeds
// UploadScenario::decode and Scenario::decode directly and then encodes a good document back.
nlohmann::json entry(const std::string& path, const std::string& driveId, nlohmann::json state, double timestamp = 788918400)
{
    return {{"path", path}, {"driveId", driveId}, {"state", std::move(state)}, {"timestamp", timestamp}};
}

// Progress is a fraction, not a percentage; the drive test reads the same 0.25 back from the
// upload.
const nlohmann::json kTransfering = {{"base", "transfering"}, {"progress", 0.25}};
const nlohmann::json kFailed = {{"base", "failed"}, {"reason", 7}};
const nlohmann::json kTransfered = {{"base", "transfered"}};

}  // namespace

TEST(UploadsProviderMock, WithoutAnUploadScenarioNothingIsScheduledAndAnObserverHearsAnEmptyListOnce)
{
    // The section is given without its entries key, so the empty list has to come from the
    // scenario's default.
    UploadsProviderMock mock(scenarioWith({{"uploadScenario", nlohmann::json::object()}}));
    EXPECT_TRUE(mock.scheduledUploads("drive-a").empty());
    int calls = 0;
    // Starts with one upload in it, so the empty check below can pass only if the observer really
    // replaced the list.
    std::vector<CollaborationUpload> heard{CollaborationUpload::transfered("/x", "y")};
    auto token = mock.observe([&](const std::vector<CollaborationUpload>& uploads) {
        ++calls;
        heard = uploads;
    });
    EXPECT_EQ(calls, 1) << "at once, before observe returns";
    EXPECT_TRUE(heard.empty());
    EXPECT_NE(token, nullptr);
    // Letting go of the token must not cause a further call: the count stays at 1.
    token.reset();
    EXPECT_EQ(calls, 1);
}

TEST(UploadsProviderMock, ADrivesScheduledUploadsAreItsTransferringAndFailedOnesNamedExactly)
{
    // Three entries belong to drive-a and one of them is transferred, which leaves two. They keep
    // the document's order: Plan.docx at 0, Budget.xlsx at 1.
    nlohmann::json scenario = {{"entries",
                                {entry("/Shared/Plan.docx", "drive-a", kFailed), entry("/Shared/Done.docx", "drive-a", kTransfered),
                                 entry("/Shared/Budget.xlsx", "drive-a", kTransfering), entry("/Other.txt", "drive-b", kTransfering)}}};
    UploadsProviderMock mock(scenarioWith({{"uploadScenario", scenario}}));
    auto scheduled = mock.scheduledUploads("drive-a");
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].path, "/Shared/Plan.docx");
    EXPECT_EQ(scheduled[0].state, CollaborationUpload::State::failed);
    EXPECT_EQ(scheduled[0].reason, 7);
    EXPECT_EQ(scheduled[1].path, "/Shared/Budget.xlsx");
    EXPECT_DOUBLE_EQ(scheduled[1].progress, 0.25);
    EXPECT_TRUE(mock.scheduledUploads("Drive-A").empty()) << "letter case counts";
    EXPECT_TRUE(mock.scheduledUploads("drive-c").empty());
    // 788918400 s after 1 January 2001 is 1 January 2026, 00:00 UTC.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(scheduled[0].timestamp.time_since_epoch()).count(), 1767225600);

    std::size_t heard = 0;
    auto token = mock.observe([&](const std::vector<CollaborationUpload>& uploads) { heard = uploads.size(); });
    EXPECT_EQ(heard, 4u) << "every entry, whatever its drive and state";
}

TEST(UploadsProviderMock, EveryKeyOfAnEntryIsRequiredAndABrokenOneRejectsTheWholeScenario)
{
    // Each row breaks one thing. With inScenario true the whole scenario must be refused as well;
    // with false only the section decoded on its own is.
    const struct {
        const char* name;
        nlohmann::json document;
        bool inScenario = true;  // false: the scenario's default fills the missing key in
    } refused[] = {
        {"no entries", {{"uploads", nlohmann::json::array()}}, false},
        {"entries not a list", {{"entries", "none"}}},
        {"no path", {{"entries", {{{"driveId", "a"}, {"state", kFailed}, {"timestamp", 1}}}}}},
        {"no timestamp", {{"entries", {{{"path", "/p"}, {"driveId", "a"}, {"state", kFailed}}}}}},
        {"unknown state", {{"entries", {entry("/p", "a", {{"base", "paused"}})}}}},
        {"transferring without progress", {{"entries", {entry("/p", "a", {{"base", "transfering"}})}}}},
        {"failed without reason", {{"entries", {entry("/p", "a", {{"base", "failed"}})}}}},
        {"reason out of range", {{"entries", {entry("/p", "a", {{"base", "failed"}, {"reason", 99}})}}}},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(UploadScenario::decode(row.document));
        // A fresh default for each row: the other sections are valid, so a refusal can come only
        // from the section put in here.
        auto document = Scenario::defaultScenario()->encode();
        document["uploadScenario"] = row.document;
        EXPECT_EQ(!Scenario::decode(document.dump()), row.inScenario);
    }
    // The three states and a fractional timestamp (12.5) are all in the document, so the way back
    // has to keep each of them.
    nlohmann::json good = {{"entries", {entry("/p", "a", kTransfering, 12.5), entry("/q", "a", kFailed), entry("/r", "b", kTransfered)}}};
    auto decoded = UploadScenario::decode(good);
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_EQ(nlohmann::json::parse(decoded->encode().dump()), good) << "encoding gives the document back";
}
