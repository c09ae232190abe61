// The start's decision over the uploads an earlier run left: a version is dropped only when its request
// was sent and the cloud's file came after that send, as another entry, of the size and second it named;
// never on a likeness of size and time alone, and never because an older version of its path matches.
#include <gtest/gtest.h>

#include "FileSystem/Transfers/DaemonTransfers/HeldUploads.h"

namespace {

constexpr double kFirstSave = 1'767'000'000.25;  // both saves in this second
constexpr double kSent = kFirstSave + 3.4;       // the first save's request left 3 s after its close

using Send = UploadHandOffJournal::Send;
using Version = HeldUploads::Version;

Version version(const std::string& id, std::int64_t size = 12, double modified = kFirstSave, std::optional<std::string> replaced = "E0")
{
    return Version{id, "/Docs/a.txt", std::move(replaced), size, modified};
}
Send sendOf(double at, std::int64_t size = 12, double modified = kFirstSave)
{
    return Send{at, size, static_cast<std::int64_t>(modified)};
}
// The cloud's file: entry E1, made `made` (whole seconds as listed), of the given size and second.
std::optional<FileSystemItem> cloudFile(double made, std::int64_t size = 12, double modified = kFirstSave, std::string entryId = "E1")
{
    FileSystemItem item("/Docs/a.txt", std::string("g1"), entryId, "", FileSystemItemType::file, "");
    item.setSize(static_cast<std::uint64_t>(size));
    item.setModificationDate(static_cast<double>(static_cast<std::int64_t>(modified)));
    if (made > 0)
        item.setCreationDate(static_cast<double>(static_cast<std::int64_t>(made)));
    return item;
}

struct Case {
    const char* name;
    std::vector<Version> versions;  // oldest first
    std::map<std::string, Send> sends;
    std::optional<FileSystemItem> cloud;
    HeldUploads::Decision expected;
};

class HeldUploadsTest : public ::testing::TestWithParam<Case> {};

TEST_P(HeldUploadsTest, DropsOnlyWhatTheCloudIsKnownToHold)
{
    const auto& test = GetParam();
    const auto decision = HeldUploads::decide(test.versions, test.sends, [&](const std::string&) { return test.cloud; });
    EXPECT_EQ(decision.dropped, test.expected.dropped);
    EXPECT_EQ(decision.replacedEntries, test.expected.replacedEntries);
}

const HeldUploads::Entry kCloudEntry{"E1", std::string("g1")};

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldUploadsTest,
    ::testing::Values(
        // The user's case: two saves of one size in one second, the first sent and stored, its answer lost.
        Case{"SecondSaveQueuedBehindAStoredFirst", {version("v1"), version("v2")}, {{"v1", sendOf(kSent)}}, cloudFile(kSent + 0.2),
             {{"v1"}, {{"v2", kCloudEntry}}}},
        Case{"NothingSentAsAnEarlierJournalLeftIt", {version("v1"), version("v2")}, {}, cloudFile(kSent + 0.2), {}},
        Case{"TheCloudsFileCameBeforeTheSend", {version("v1")}, {{"v1", sendOf(kSent)}}, cloudFile(kSent - 2), {}},
        Case{"MadeInTheSendsOwnSecond", {version("v1")}, {{"v1", sendOf(kSent)}}, cloudFile(kSent - 0.3), {{"v1"}, {}}},
        Case{"TheCloudStillHasTheReplacedEntry", {version("v1")}, {{"v1", sendOf(kSent)}}, cloudFile(kSent + 1, 12, kFirstSave, "E0"), {}},
        Case{"AnotherSize", {version("v1")}, {{"v1", sendOf(kSent)}}, cloudFile(kSent + 1, 13), {}},
        Case{"AnotherSecond", {version("v1")}, {{"v1", sendOf(kSent)}}, cloudFile(kSent + 1, 12, kFirstSave + 1), {}},
        Case{"ACopyWrittenAgainSinceItsSend", {version("v1", 12, kFirstSave + 5)}, {{"v1", sendOf(kSent)}},
             cloudFile(kSent + 1), {}},
        Case{"NoFileInTheCloud", {version("v1")}, {{"v1", sendOf(kSent)}}, std::nullopt, {}},
        Case{"AStoredItemWithoutItsMakingTime", {version("v1")}, {{"v1", sendOf(kSent)}}, cloudFile(0), {}},
        Case{"ANewFile", {version("v1", 12, kFirstSave, std::nullopt)}, {{"v1", sendOf(kSent)}}, cloudFile(kSent + 1), {{"v1"}, {}}},
        // The second save's time before the first's (a clock set back, a program that keeps times): the
        // one never sent still waited behind the one sent.
        Case{"ANeverSentSaveOfAnEarlierTime", {version("v2", 12, kFirstSave - 0.1), version("v1")}, {{"v1", sendOf(kSent)}},
             cloudFile(kSent + 0.2), {{"v1"}, {{"v2", kCloudEntry}}}},
        // The newest version sent and stored: the older ones of its path go with it.
        Case{"TheNewestOfTwoSent", {version("v1"), version("v2")}, {{"v1", sendOf(kSent)}, {"v2", sendOf(kSent + 2)}},
             cloudFile(kSent + 3), {{"v1", "v2"}, {}}},
        // Both sent, the cloud's file made between the sends: the older one's. The newest goes up.
        Case{"NeverTheNewestForAnOlderOne", {version("v1"), version("v2")}, {{"v1", sendOf(kSent)}, {"v2", sendOf(kSent + 5)}},
             cloudFile(kSent + 2), {{"v1"}, {{"v2", kCloudEntry}}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
