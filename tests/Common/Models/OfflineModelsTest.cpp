// Subscribed paths, connected folders and offline-folders rows: normalisation, equality ignoring case,
// and the dictionary and JSON forms that travel between the processes.
#include <unordered_set>

#include <gtest/gtest.h>

#include "Common/Models/ConnectedFolder.h"
#include "Common/Models/OfflineFoldersEntry.h"
#include "Common/Models/SubscribedPath.h"

namespace {
// Both constants display alike but differ in bytes, so a plain string comparison would tell them
// apart.
const std::string kDecomposed = "/Cafe\xCC\x81";  // "e" + combining acute
const std::string kPrecomposed = "/Caf\xC3\xA9";

// Only the drive id varies, so any inequality between entries built on these drives comes from the
// id.
std::shared_ptr<const Drive> driveWithId(const std::string& id)
{
    return Drive::make("Demo", id, "/mnt/d", "/off", "jo", "acme.example.com", "acme.example.com", "dev", "", 1);
}
}

TEST(SubscribedPath, NormalisesOneTrailingSlashAndComposes)
{
    struct Case {
        std::string given;
        std::string stored;
    };
    // One slash at most is removed, so "/Documents//" keeps one, and the root "/" is left whole
    // instead of becoming empty. The last case needs both steps: the slash goes and the accent is
    // composed.
    for (const auto& [given, stored] : std::vector<Case>{{"/Documents/", "/Documents"},
                                                         {"/", "/"},
                                                         {"/Documents//", "/Documents/"},
                                                         {"", ""},
                                                         {kDecomposed + "/", kPrecomposed}}) {
        EXPECT_EQ(SubscribedPath::subscribedPathWithPath(given).path(), stored) << given;
        EXPECT_EQ(SubscribedPath::normalizedPath(given), stored) << given;
    }
    // The constructor's defaults: pending, with no exclusions.
    EXPECT_EQ(SubscribedPath("/a").status(), SubscribedPathStatus::pending);
    EXPECT_TRUE(SubscribedPath("/a").excludedPaths().empty());
}

TEST(SubscribedPath, EqualIgnoringCaseAndCompositionWithEqualHashes)
{
    auto decomposed = SubscribedPath::subscribedPathWithPath(kDecomposed, SubscribedPathStatus::synced);
    // Status and exclusions differ from the other path too, so equality has to ignore both of
    // them.
    auto upper = SubscribedPath("/CAF\xC3\x89", SubscribedPathStatus::excluded, {"/CAF\xC3\x89/x"});
    EXPECT_EQ(decomposed, SubscribedPath(kPrecomposed));
    EXPECT_EQ(decomposed, upper);
    EXPECT_EQ(decomposed.hash(), upper.hash());
    // Case and composition are ignored, but the accent itself still counts.
    EXPECT_NE(SubscribedPath("/Cafe"), SubscribedPath(kPrecomposed));

    std::unordered_set<SubscribedPath> set{decomposed};
    // insert reports false because the set already holds an equal path; that takes equal hashes as
    // well as equality.
    EXPECT_FALSE(set.insert(upper).second);
}

TEST(SubscribedPath, DictionaryFormKeepsPathAndStatusOnly)
{
    struct Case {
        nlohmann::json dictionary;
        std::string path;
        SubscribedPathStatus status;
    };
    // Reading a dictionary never fails. A status that is unknown, negative, text or absent becomes
    // none, a path that is absent or no string becomes "", and each is judged on its own: a bad
    // path still keeps status 8. Even an array in place of the object gives the empty result.
    for (const auto& [dictionary, path, status] : std::vector<Case>{
             {{{"path", "/a/"}, {"status", 1}}, "/a", SubscribedPathStatus::synced},
             {{{"path", "/a"}, {"status", 12}}, "/a", SubscribedPathStatus::removed},
             {{{"path", "/a"}, {"status", 13}}, "/a", SubscribedPathStatus::none},
             {{{"path", "/a"}, {"status", -1}}, "/a", SubscribedPathStatus::none},
             {{{"path", "/a"}, {"status", "1"}}, "/a", SubscribedPathStatus::none},
             {{{"path", "/a"}}, "/a", SubscribedPathStatus::none},
             {{{"status", 8}}, "", SubscribedPathStatus::excluded},
             {{{"path", 5}, {"status", 8}}, "", SubscribedPathStatus::excluded},
             {nlohmann::json::array(), "", SubscribedPathStatus::none},
         }) {
        auto made = SubscribedPath::subscribedPathWithDictionary(dictionary);
        EXPECT_EQ(made.path(), path) << dictionary;
        EXPECT_EQ(made.status(), status) << dictionary;
    }
    SubscribedPath withExclusions("/a", SubscribedPathStatus::synced, {"/a/b"});
    // The exclusion "/a/b" is dropped in this form; encode() is the one that carries it.
    EXPECT_EQ(withExclusions.toDictionary(), (nlohmann::json{{"path", "/a"}, {"status", 1}}));
}

TEST(SubscribedPath, JsonFormRoundTripsAndRefusesWhatIsNoStatus)
{
    SubscribedPath original("/a", SubscribedPathStatus::synced, {"/a/b", "/a/c"});
    auto json = original.encode();
    EXPECT_EQ(json, (nlohmann::json{{"path", "/a"}, {"status", 1}, {"excludedPaths", {"/a/b", "/a/c"}}}));
    auto decoded = SubscribedPath::decodeFrom(json);
    ASSERT_TRUE(decoded.has_value());
    // Exclusions are compared by themselves because equality of subscribed paths does not look at
    // them.
    EXPECT_EQ(decoded->excludedPaths(), original.excludedPaths());
    EXPECT_EQ(decoded->status(), SubscribedPathStatus::synced);

    // Decoding keeps what was stored, a trailing slash included.
    auto kept = SubscribedPath::decodeFrom({{"path", "/a/"}, {"status", 2}, {"excludedPaths", nlohmann::json::array()}});
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->path(), "/a/");

    // Unlike the dictionary form, decoding is strict. Refused in turn are an unknown status,
    // missing exclusions, a status given as text, a missing path, and an exclusion that is not a
    // string.
    for (const auto& bad : {nlohmann::json{{"path", "/a"}, {"status", 13}, {"excludedPaths", nlohmann::json::array()}},
                            nlohmann::json{{"path", "/a"}, {"status", 1}},
                            nlohmann::json{{"path", "/a"}, {"status", "1"}, {"excludedPaths", nlohmann::json::array()}},
                            nlohmann::json{{"status", 1}, {"excludedPaths", nlohmann::json::array()}},
                            nlohmann::json{{"path", "/a"}, {"status", 1}, {"excludedPaths", {1}}}})
        EXPECT_FALSE(SubscribedPath::decodeFrom(bad).has_value()) << bad;
}

TEST(ConnectedFolder, NormalisesBothPathsAndComparesIgnoringCase)
{
    ConnectedFolder folder("/home/jo/Work/", "/Projects/Work/");
    EXPECT_EQ(folder.localPath(), "/home/jo/Work");
    EXPECT_EQ(folder.cloudPath(), "/Projects/Work");
    EXPECT_EQ(folder.toDictionary(), (nlohmann::json{{"localPath", "/home/jo/Work"}, {"cloudPath", "/Projects/Work"}}));

    ConnectedFolder otherCase("/home/jo/Work", "/PROJECTS/work");
    EXPECT_EQ(folder, otherCase);
    EXPECT_EQ(folder.hash(), otherCase.hash());
    // Both sides count: a difference in either the local or the cloud path makes the folders
    // unequal.
    EXPECT_NE(folder, ConnectedFolder("/home/jo/Other", "/Projects/Work"));
    EXPECT_NE(folder, ConnectedFolder("/home/jo/Work", "/Projects/Other"));

    // The mistyped local path turns into "" without spoiling the cloud path, which is still
    // normalised.
    auto fromDictionary = ConnectedFolder::connectedFolderWithDictionary({{"localPath", 3}, {"cloudPath", "/x/"}});
    EXPECT_EQ(fromDictionary.localPath(), "");
    EXPECT_EQ(fromDictionary.cloudPath(), "/x");

    // Decoding keeps the trailing slash that the constructor would strip, and it needs both keys.
    auto decoded = ConnectedFolder::decodeFrom({{"localPath", "/l/"}, {"cloudPath", "/c"}});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->localPath(), "/l/");
    EXPECT_FALSE(ConnectedFolder::decodeFrom({{"localPath", "/l"}}).has_value());
}

TEST(OfflineFoldersEntry, EqualByExactDriveIdAndSubscriptionOnly)
{
    auto drive = driveWithId("0A1B-C");
    OfflineFoldersEntry entry(drive, SubscribedPath("/Docs"), 10, OfflineFolderState::synced);
    OfflineFoldersEntry sameOtherSize(drive, SubscribedPath("/DOCS"), 99, OfflineFolderState::syncInProgress);
    EXPECT_EQ(entry, sameOtherSize);
    EXPECT_EQ(entry.hash(), sameOtherSize.hash());
    // The drive id is compared letter by letter, so "0a1b-c" is another drive, although the
    // subscribed path ignores case.
    EXPECT_NE(entry, OfflineFoldersEntry(driveWithId("0a1b-c"), SubscribedPath("/Docs"), 10, OfflineFolderState::synced));

    auto json = entry.encode();
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->at("size"), 10);
    // The raw value of synced is 2 in this enumeration, while SubscribedPathStatus::synced is
    // written as 1.
    EXPECT_EQ(json->at("state"), 2);
    EXPECT_EQ(json->at("drive").at("driveUUID"), "0A1B-C");
    auto decoded = OfflineFoldersEntry::decodeFrom(*json);
    ASSERT_TRUE(decoded.has_value());
    // Equality ignores state and size, so the two checks after it are what prove that they
    // survived.
    EXPECT_EQ(*decoded, entry);
    EXPECT_EQ(decoded->state(), OfflineFolderState::synced);
    EXPECT_EQ(decoded->size(), 10);

    auto badState = *json;
    // A state outside the known values refuses the whole entry.
    badState["state"] = 4;
    EXPECT_FALSE(OfflineFoldersEntry::decodeFrom(badState).has_value());
}
