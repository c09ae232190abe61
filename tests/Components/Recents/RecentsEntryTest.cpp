/*
 * Checks RecentsEntry as a plain value: the states and progress it derives from its source, when
 * two entries count as one file, and what its JSON must carry to be read back. Entries come from
 * named factories over drives built by recentsTestDrive, so a case differs only in the arguments
 * it passes. The tests run synchronously, and a failed decode shows up as a false result rather
 * than an exception.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Components/Recents/RecentsEntry.h"
#include "tests/Components/Recents/RecentsTestDrives.h"

namespace {

using Clock = std::chrono::system_clock;
const auto kTime = Clock::time_point(std::chrono::seconds(1'700'000'000));

TEST(RecentsEntry, DerivedValuesFollowTheSource)
{
    auto drive = recentsTestDrive("d1", "https://a.example.com");
    // The two numbers given to transferingFile are the done and total counts, and progress is
    // their quotient. 150 of 100 gives 1.5, so the value is not capped at 1, while 0 of 0 gives
    // 0.0 instead of a NaN. A pending entry also counts as transfering.
    struct Case {
        RecentsEntry entry;
        bool online, pending, transfering;
        double progress;
    } cases[] = {
        {RecentsEntry::cloudFile("/a.txt", "e1", kTime, drive), true, false, false, 1.0},
        {RecentsEntry::pendingFile("/a.txt", std::nullopt, kTime, TransferOrigin::offlineWithLocationId(7), drive), false,
         true, true, 0.0},
        {RecentsEntry::transferingFile("/a.txt", std::nullopt, kTime, TransferOrigin::online(), 0, 0, drive), true, false,
         true, 0.0},
        {RecentsEntry::transferingFile("/a.txt", std::nullopt, kTime, TransferOrigin::online(), 150, 100, drive), true,
         false, true, 1.5},
        {RecentsEntry::transferedFile("/a.txt", "e1", kTime, TransferOrigin::online(), drive), true, false, false, 1.0},
    };
    for (const auto& c : cases) {
        // The cases have no names, so the entry's JSON identifies the one that failed.
        SCOPED_TRACE(c.entry.encode().dump());
        EXPECT_EQ(c.entry.isOnline(), c.online);
        EXPECT_EQ(c.entry.isPending(), c.pending);
        EXPECT_EQ(c.entry.isTransfering(), c.transfering);
        EXPECT_DOUBLE_EQ(c.entry.progress(), c.progress);
    }
}

TEST(RecentsEntry, EqualityIsTheDomainExactlyAndThePathUnderOneCaseFold)
{
    auto first = recentsTestDrive("d1", "https://a.example.com");
    auto second = recentsTestDrive("d2", "https://a.example.com");
    // Differs from the first drive's domain only in the case of one letter, which is enough to
    // make it another domain.
    auto otherCase = recentsTestDrive("d3", "https://A.example.com");
    auto transfer = RecentsEntry::transferingFile("/Docs/Straße.TXT", std::nullopt, kTime, TransferOrigin::online(), 1, 2, first);
    // Full case folding: "ß" folds to "ss", so the one path written two ways is one file.
    auto access = RecentsEntry::cloudFile("/docs/STRASSE.txt", "e9", kTime + std::chrono::hours(1), second);
    EXPECT_EQ(transfer, access);
    // Equal entries must hash alike, or the set below could keep both although they compare equal.
    EXPECT_EQ(transfer.hash(), access.hash());
    EXPECT_NE(transfer, RecentsEntry::cloudFile("/Docs/Straße.TXT", "e9", kTime, otherCase));
    EXPECT_NE(transfer, RecentsEntry::cloudFile("/Docs/Strasse2.txt", "e9", kTime, first));
    std::unordered_set<RecentsEntry> set{transfer, access};
    EXPECT_EQ(set.size(), 1u);
}

TEST(RecentsEntry, JSONKeepsCountsOriginAndAbsentIdentifier)
{
    auto drive = recentsTestDrive("d1", "https://a.example.com", "/Team");
    auto cloud = RecentsEntry::cloudFile("/Team/a.txt", std::nullopt, kTime, drive);
    auto json = cloud.encode();
    // An absent identifier leaves the key out instead of writing a null.
    EXPECT_FALSE(json.contains("entryId"));
    EXPECT_EQ(json["source"], (nlohmann::json{{"base", "cloud"}}));
    auto back = RecentsEntry::decodeFrom(json);
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_FALSE(back->entryId());
    EXPECT_TRUE(back->isCloud());

    auto transfer = RecentsEntry::transferingFile("/Team/b.bin", "e2", kTime, TransferOrigin::offlineWithLocationId(42),
                                                  300, 900, drive);
    auto decoded = RecentsEntry::decodeFrom(transfer.encode());
    ASSERT_TRUE(decoded) << decoded.error().description();
    // Both counts must survive on their own; 300 of 900 could not be rebuilt from a stored ratio.
    EXPECT_EQ(decoded->source().state, (RecentsEntryState{RecentsEntryState::Base::transfering, 300, 900}));
    EXPECT_EQ(decoded->source().origin, TransferOrigin::offlineWithLocationId(42));
    EXPECT_EQ(decoded->entryId(), std::optional<std::string>("e2"));
    EXPECT_EQ(decoded->modifiedAt(), kTime);
    EXPECT_EQ(decoded->drive()->cloudStartPath, "/Team");
}

TEST(RecentsEntry, UnreadableSourcesFail)
{
    auto drive = recentsTestDrive("d1", "https://a.example.com");
    auto json = RecentsEntry::transferedFile("/a", std::nullopt, kTime, TransferOrigin::online(), drive).encode();
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
    } cases[] = {
        {"local without origin", [](nlohmann::json& j) { j["source"].erase("origin"); }},
        {"unknown state", [](nlohmann::json& j) { j["source"]["state"]["base"] = "transferred"; }},
        {"unknown source", [](nlohmann::json& j) { j["source"]["base"] = "remote"; }},
        {"transfer without counts", [](nlohmann::json& j) { j["source"]["state"] = {{"base", "transfering"}}; }},
        {"path of the wrong kind", [](nlohmann::json& j) { j["path"] = 3; }},
    };
    for (const auto& c : cases) {
        // Each change works on a fresh copy, so the cases do not add up and json stays intact for
        // the null check below.
        auto changed = json;
        c.change(changed);
        EXPECT_FALSE(RecentsEntry::decodeFrom(changed)) << c.name;
    }
    // An explicit null reads the same as a missing key, so it must not fail the decode.
    json["entryId"] = nullptr;
    auto nullId = RecentsEntry::decodeFrom(json);
    ASSERT_TRUE(nullId);
    EXPECT_FALSE(nullId->entryId());
}

}  // namespace
