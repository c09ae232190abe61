// Renames through the real daemon's mount over the fake cloud: a file renamed at once after its close (an
// editor's save, then rename) reaches the cloud under its new name only, once; a rename to a name the
// service cannot store is refused with the rename alert and changes nothing in the cloud; and each move
// check (the name, the user's rights, another user's lock, the offline folders' boundary) refuses with
// its own alert while a move it allows goes through; a program's temporary file moved across the offline
// folders' boundary reads back at its new name.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "Components/Alerts/OVAlertsFactory.h"
#include "Components/Alerts/PresentationHandler.h"
#include "Components/Strings/MoveAlertStrings.h"
#include "Components/Strings/PermissionStrings.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"
#include "tests/support/FilesBelow.h"

namespace {

using namespace daemonprocess;

// Every file and folder below the folder with its contents ("" for a folder): what the cloud has.
std::map<std::string, std::string> treeOf(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
        std::string contents;
        if (it->is_regular_file()) {
            std::ifstream file(it->path(), std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(file), {});
        }
        tree[fs::relative(it->path(), folder).string()] = contents;
    }
    return tree;
}

class RenamesProcessTest : public DaemonProcessFixture {
protected:
    static std::vector<std::string> namesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code code;
        for (auto it = fs::directory_iterator(folder, code); !code && it != fs::directory_iterator(); it.increment(code))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The drive's ".Sync" folder gets the sync engine's copy of "/Docs/Offline" (with "Inner" and the
    // files "kept.txt" and "synced.txt"), and the application subscribes the folder, with "Left" in it
    // excluded; answers the ".Sync" folder once the mount lists the sync engine's copy.
    fs::path takeDocsOfflineOffline()
    {
        const fs::path docs = mountPath() / "Docs";
        fs::path syncRoot;
        for (const auto& entry : entriesBelow(m_base / "data")) {
            std::error_code code;
            if (entry.is_directory(code) && entry.path().filename() == kDriveId && entry.path().parent_path().filename() == ".Sync")
                syncRoot = entry.path();
        }
        EXPECT_FALSE(syncRoot.empty()) << "no .Sync folder for the drive";
        if (syncRoot.empty())
            return syncRoot;
        fs::create_directories(syncRoot / "Docs/Offline/Inner");
        { std::ofstream(syncRoot / "Docs/Offline/kept.txt") << "kept offline"; }
        { std::ofstream(syncRoot / "Docs/Offline/synced.txt") << "synced"; }
        m_application->publish("offline_subscribedPathsUpdated",
                               {{"driveId", kDriveId},
                                {"subscribedPaths", nlohmann::json::array({nlohmann::json{{"path", "/Docs/Offline"}, {"status", 1}},
                                                                           nlohmann::json{{"path", "/Docs/Offline/Left"}, {"status", 8}}})}});
        EXPECT_TRUE(eventually([&] { return list(docs / "Offline").count("synced.txt") == 1; }))
            << testing::PrintToString(list(docs / "Offline")) << lastLines(allLogs(), 40);
        return syncRoot;
    }
    // The daemon started over a cloud whose "/Docs/Offline" holds kept.txt, then that folder taken offline
    // (as takeDocsOfflineOffline): the sync engine's folder of the drive, or empty after a failure.
    fs::path mountWithDocsOfflineOffline()
    {
        fs::create_directories(m_base / "cloud/Docs/Offline/Inner");
        writeCloudFile("Docs/Offline/kept.txt", "kept offline");
        m_cloud->rescan();
        startAndWaitForMount();
        if (HasFatalFailure())
            return {};
        EXPECT_EQ(list(mountPath() / "Docs/Offline").count("kept.txt"), 1u);
        return takeDocsOfflineOffline();
    }
    // The alerts the application was sent: (message, informative text).
    std::vector<std::pair<std::string, std::string>> alerts() const
    {
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& call : m_application->callsOf("filesystem_alert")) {
            auto alert = call.params.value("DKAlert", nlohmann::json::object());
            shown.emplace_back(alert.value("msgText", ""), alert.value("informText", ""));
        }
        return shown;
    }
    struct MoveCase {
        std::string label;
        std::string source;  // relative to Docs
        std::string destination;
        int error;  // 0: the move goes through
        MessageProvider alert;
        bool offlineSide = false;  // inside the offline folder: the sync engine's folder changes, not the cloud
    };
    // Each case's rename(2) in turn: a move let through reaches the cloud (or, on the offline side, leaves
    // it as it was) with no alert; a refused one is checked by expectRefused.
    void runMoves(const fs::path& docs, const std::vector<MoveCase>& cases)
    {
        for (size_t index = 0; index < cases.size(); ++index) {
            const auto& test = cases[index];
            SCOPED_TRACE(test.label);
            // The daemon sends one alert per burst of refusals: each refusal comes after the last one's burst.
            if (index > 0 && cases[index - 1].error != 0)
                std::this_thread::sleep_for(PresentationHandler::kDefaultThrottleTimeInterval + 500ms);
            const auto cloudBefore = treeOf(m_base / "cloud/Docs");
            const auto alertsBefore = alerts().size();
            m_cloud->clearRequests();
            errno = 0;
            const int result = ::rename((docs / test.source).c_str(), (docs / test.destination).c_str());
            if (test.error != 0) {
                expectRefused(result, docs, test.source, test.destination, test.error, test.alert, cloudBefore, alertsBefore);
                continue;
            }
            EXPECT_EQ(result, 0) << std::strerror(errno);
            EXPECT_FALSE(fs::exists(docs / test.source));
            EXPECT_TRUE(fs::exists(docs / test.destination));
            if (test.offlineSide) {
                EXPECT_EQ(treeOf(m_base / "cloud/Docs"), cloudBefore);
            } else {
                EXPECT_TRUE(eventually([&] {
                    return fs::exists(m_base / "cloud/Docs" / test.destination) && !fs::exists(m_base / "cloud/Docs" / test.source);
                })) << testing::PrintToString(treeOf(m_base / "cloud/Docs"));
            }
            EXPECT_EQ(alerts().size(), alertsBefore);
        }
    }
    // A move refused as `error`: the item in place, the cloud as it was (`cloudBefore`) and asked to change
    // nothing since its requests were cleared, and `alert` sent to the application after the first
    // `alertsBefore` alerts.
    void expectRefused(int result, const fs::path& docs, const std::string& source, const std::string& destination, int error,
                       const MessageProvider& alert, const std::map<std::string, std::string>& cloudBefore,
                       std::size_t alertsBefore)
    {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, error) << std::strerror(errno);
        EXPECT_TRUE(fs::exists(docs / source));
        EXPECT_FALSE(fs::exists(docs / destination));
        EXPECT_EQ(treeOf(m_base / "cloud/Docs"), cloudBefore);
        for (const auto& request : m_cloud->requests())
            EXPECT_TRUE(request.method == "GET" || request.path == "/rest/public/1.0/fsi")
                << "the cloud was asked to change: " << request.method << " " << request.path;
        const std::pair<std::string, std::string> expected{alert.messageText, alert.informativeText};
        EXPECT_TRUE(eventually([&] {
            auto shown = alerts();
            return std::find(shown.begin() + static_cast<std::ptrdiff_t>(std::min(alertsBefore, shown.size())), shown.end(),
                             expected) != shown.end();
        })) << testing::PrintToString(expected) << " not in " << testing::PrintToString(alerts());
    }
};


struct RenameAtCloseCase {
    const char* label;
    bool intoSibling;  // false: renamed in the folder it was written in
    friend void PrintTo(const RenameAtCloseCase& test, std::ostream* out) { *out << test.label; }
};

class RenameAtCloseProcessTest : public RenamesProcessTest, public ::testing::WithParamInterface<RenameAtCloseCase> {};

}  // namespace

// The user's case: files written into a folder just made, each renamed the moment its close returns, in
// the same folder or into a sibling folder. The preparation of the upload used to read the file by its
// old name after the rename had taken it away, failed, and the move found nothing to follow: the mount
// listed the files, the cloud never had them.
TEST_P(RenameAtCloseProcessTest, EveryFileReachesTheCloudUnderItsNewNameOnce)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    const std::string folder = "Batch";
    const std::string target = GetParam().intoSibling ? "Batch moved" : folder;
    ASSERT_EQ(::mkdir((docs / folder).c_str(), 0755), 0) << errno;
    if (target != folder) {
        ASSERT_EQ(::mkdir((docs / target).c_str(), 0755), 0) << errno;
    }
    constexpr int kFiles = 20;
    auto contents = [](int index) { return "version of file " + std::to_string(index) + std::string(index * 10, 'x'); };
    for (int index = 0; index < kFiles; ++index) {
        const std::string name = "draft " + std::to_string(index) + ".txt";
        ASSERT_TRUE(writeWhole(docs / folder / name, contents(index))) << errno;
        ASSERT_EQ(::rename((docs / folder / name).c_str(), (docs / target / ("saved " + std::to_string(index) + ".txt")).c_str()), 0)
            << errno;
    }
    auto arrived = [&] {
        for (int index = 0; index < kFiles; ++index)
            if (readFile(m_base / "cloud/Docs" / target / ("saved " + std::to_string(index) + ".txt")) != contents(index))
                return false;
        return true;
    };
    // Every upload ended: nothing is waiting that could still send a second copy or the old name.
    auto missing = [&] {
        std::string lines;
        const auto logs = allLogs();
        for (int index = 0; index < kFiles; ++index)
            if (readFile(m_base / "cloud/Docs" / target / ("saved " + std::to_string(index) + ".txt")) != contents(index))
                lines += linesOf(logs, "draft " + std::to_string(index) + ".txt") + linesOf(logs, "saved " + std::to_string(index) + ".txt");
        return lines;
    };
    EXPECT_TRUE(eventually([&] { return arrived() && handOffJournal().empty(); }, 90s))
        << "the cloud has " << testing::PrintToString(namesIn(m_base / "cloud/Docs" / target)) << "\n" << missing();
    std::vector<std::string> expected;
    for (int index = 0; index < kFiles; ++index) {
        const std::string saved = "/Docs/" + target + "/saved " + std::to_string(index) + ".txt";
        const std::string draft = "/Docs/" + folder + "/draft " + std::to_string(index) + ".txt";
        EXPECT_EQ(uploadsOf(saved).size(), 1u) << saved;
        EXPECT_TRUE(uploadsOf(draft).empty()) << draft;
        expected.push_back("saved " + std::to_string(index) + ".txt");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(m_base / "cloud/Docs" / target), expected);
    if (target != folder) {
        EXPECT_TRUE(namesIn(m_base / "cloud/Docs" / folder).empty());
    }
    EXPECT_EQ(namesIn(docs / target), expected);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

INSTANTIATE_TEST_SUITE_P(Folders, RenameAtCloseProcessTest,
                         ::testing::Values(RenameAtCloseCase{"InTheSameFolder", false}, RenameAtCloseCase{"IntoASiblingFolder", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A rename (or a move into another folder) to a name the service cannot store is refused, file and
// folder alike: EPERM, the rename or move alert naming the item, and neither the cloud nor the mount
// changes. Before, the cloud renamed the item, and what was written under the name was never uploaded,
// with no word and no place in the skipped files.
TEST_F(RenamesProcessTest, RenamesToNamesTheServiceCannotStoreAreRefusedWithTheAlert)
{
    const std::vector<std::string> refused = {"tab\tname.txt", "ask?.txt", "star*.txt", "colon:.txt", "less<.txt",
                                              "more>.txt",     "quote\".txt", "pipe|.txt", "dot.",        "blank "};
    struct Case {
        std::string source;  // relative to Docs
        std::string destination;
        bool rename;
    };
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    // Files and folders made through the mount, in the cloud before they are renamed.
    std::vector<Case> cases;
    ASSERT_EQ(::mkdir((docs / "Into").c_str(), 0755), 0) << errno;
    for (size_t index = 0; index < refused.size(); ++index) {
        const std::string file = "file" + std::to_string(index) + ".txt";
        const std::string folder = "Folder" + std::to_string(index);
        ASSERT_TRUE(writeWhole(docs / file, "kept")) << errno;
        ASSERT_EQ(::mkdir((docs / folder).c_str(), 0755), 0) << errno;
        cases.push_back({file, refused[index], true});
        cases.push_back({folder, refused[index], true});
    }
    // Moves into another folder under a refused name.
    cases.push_back({"file0.txt", "Into/" + refused[0], false});
    cases.push_back({"Folder1", "Into/" + refused[1], false});
    ASSERT_TRUE(eventually([&] {
        return handOffJournal().empty() && std::all_of(cases.begin(), cases.end(), [&](const Case& test) {
                   return fs::exists(m_base / "cloud/Docs" / test.source);
               });
    })) << testing::PrintToString(namesIn(m_base / "cloud/Docs"));
    const auto cloudBefore = namesIn(m_base / "cloud/Docs");
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.source + " -> " + test.destination));
        errno = 0;
        EXPECT_EQ(::rename((docs / test.source).c_str(), (docs / test.destination).c_str()), -1);
        EXPECT_EQ(errno, EPERM);
        EXPECT_TRUE(fs::exists(docs / test.source));
        EXPECT_FALSE(fs::exists(docs / test.destination));
    }
    // The application is sent the first alert of the burst, naming the item and the name rule (the daemon
    // sends one alert per burst); every refusal logs its own.
    const std::pair<std::string, std::string> first{RenameAlertStrings::itemRenameFailedForFilename(cases[0].source),
                                                    PermissionStrings::itemNameCannotContain()};
    EXPECT_TRUE(eventually([&] {
        auto shown = alerts();
        return std::find(shown.begin(), shown.end(), first) != shown.end();
    })) << testing::PrintToString(alerts());
    auto everyRefusalAlerted = [&] {
        const auto lines = linesOf(allLogs(), "[FUSE] Alert");
        return std::all_of(cases.begin(), cases.end(), [&](const Case& test) {
            return lines.find("\"path\":\"/Docs/" + test.source + "\"") != std::string::npos;
        });
    };
    EXPECT_TRUE(eventually(everyRefusalAlerted)) << linesOf(allLogs(), "[FUSE] Alert");
    EXPECT_EQ(namesIn(m_base / "cloud/Docs"), cloudBefore);
    EXPECT_TRUE(namesIn(m_base / "cloud/Docs/Into").empty());
    for (const auto& test : cases)
        for (const auto& request : requestsTo("POST", "/api/v1/fs/Docs/" + test.source))
            EXPECT_EQ(request.body.find("\"move\""), std::string::npos) << "the cloud was asked to move " << test.source;
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// Each check of a move refuses through the real mount with its own alert, and the refused move leaves the
// item where it was in the mount and the cloud as it was: a name the service cannot store (EPERM), a
// rename the user's rights in the folder do not allow (EACCES), a rename of a file another user holds
// (EPERM, the alert names the holder). A move the checks allow goes through to the cloud.
TEST_F(RenamesProcessTest, EachMoveCheckRefusesWithItsAlertAndAnAllowedMoveGoesThrough)
{
    fs::create_directories(m_base / "cloud/Docs/ReadOnly");
    writeCloudFile("Docs/ReadOnly/kept.txt", "read only");
    writeCloudFile("Docs/held.txt", "held by Ann");
    m_cloud->rescan();
    m_cloud->setFolderPermission("/Docs/ReadOnly", "READ");
    m_cloud->setUserProfile("ann", {"Ann", "Lee", std::nullopt});
    ASSERT_TRUE(m_cloud->setLock("/Docs/held.txt", "ann"));
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_TRUE(fs::exists(docs / "ReadOnly/kept.txt"));
    ASSERT_TRUE(fs::exists(docs / "held.txt"));

    const OVAlertsFactory factory;
    const std::vector<MoveCase> cases = {
        {"a name the service cannot store", "a.txt", "tab\tname.txt", EPERM,
         factory.moveItemAlertItemNameCannotContainAtPath("/Docs/a.txt", true)},
        {"a folder under such a name", "Sub", "dir\ttab", EPERM, factory.moveItemAlertItemNameCannotContainAtPath("/Docs/Sub", true)},
        {"a rename without the right to write", "ReadOnly/kept.txt", "ReadOnly/renamed.txt", EACCES,
         factory.moveItemAlertLackOfPermissionAtPath("/Docs/ReadOnly/kept.txt", true)},
        {"a rename of a file another user holds", "held.txt", "held 2.txt", EPERM,
         factory.moveItemAlertFileLockedWithPath("/Docs/held.txt", true, OVFileLockOwner{"", "Ann", "Lee", std::nullopt}, false)},
        {"a move the checks allow", "b.txt", "Sub/b.txt", 0, {}},
    };
    runMoves(docs, cases);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// The offline folders' boundary through the real mount: with "/Docs/Offline" offline (and its folder
// "Left" excluded from it), a move from the offline folder to an online one, from an online folder into
// the offline one, and of the excluded folder out to an online folder are each refused (EPERM) with the
// boundary's alert (the excluded folder's own for it), the item in place and the cloud asked to change
// nothing. Moves that keep to one side go through: in the cloud between online folders, in the sync
// engine's folder between offline ones.
TEST_F(RenamesProcessTest, AMoveAcrossTheOfflineBoundaryIsRefusedWithItsAlertAndMovesOnOneSideGoThrough)
{
    fs::create_directories(m_base / "cloud/Docs/Offline/Inner");
    fs::create_directories(m_base / "cloud/Docs/Offline/Left");
    writeCloudFile("Docs/Offline/kept.txt", "kept offline");
    writeCloudFile("Docs/Offline/Left/left.txt", "left out");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    // The cloud's items are known before the folder goes offline.
    ASSERT_EQ(list(docs / "Offline"), (std::set<std::string>{"Inner", "Left", "kept.txt"}));
    ASSERT_EQ(list(docs / "Offline/Left"), (std::set<std::string>{"left.txt"}));
    const fs::path syncRoot = takeDocsOfflineOffline();
    ASSERT_FALSE(HasFatalFailure());

    const OVAlertsFactory factory;
    const std::vector<MoveCase> cases = {
        {"an offline file into an online folder", "Offline/kept.txt", "Sub/kept.txt", EPERM, factory.offlineCannotMoveBetweenFolders()},
        {"an online file into the offline folder", "a.txt", "Offline/a.txt", EPERM, factory.offlineCannotMoveBetweenFolders()},
        {"the excluded folder out to an online folder", "Offline/Left", "Sub/Left", EPERM,
         factory.offlineExcludeCannotMoveBetweenFolders()},
        {"a move between online folders", "b.txt", "Sub/b.txt", 0, {}},
        {"a move between offline folders", "Offline/kept.txt", "Offline/Inner/kept.txt", 0, {}, true},
    };
    runMoves(docs, cases);
    EXPECT_EQ(readFile(syncRoot / "Docs/Offline/Inner/kept.txt"), "kept offline");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// A program's temporary file moved across the offline folders' boundary, by rename(2) as an editor does
// and by mv, reads back whole at its new name and is gone at its old one, both ways, and never reaches
// the cloud. Before, a temporary file moved from an online folder into the offline one stayed in the
// drive's unwanted-items folder, where the offline side does not look: it showed at neither name.
TEST_F(RenamesProcessTest, ATemporaryFileMovedAcrossTheOfflineBoundaryReadsBackAtItsNewName)
{
    const fs::path syncRoot = mountWithDocsOfflineOffline();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";

    struct Case {
        std::string label;
        std::string source;  // relative to Docs
        std::string destination;
        bool withMv;  // false: one rename(2)
        bool keptOpen = false;  // written on both sides of a rename(2) through one open
    };
    const std::vector<Case> cases = {
        {"online into offline by rename", "Sub/draft.tmp", "Offline/draft.tmp", false},
        {"online into offline by mv", "Sub/copy.tmp", "Offline/copy.tmp", true},
        {"offline into online by rename", "Offline/back.tmp", "Sub/back.tmp", false},
        {"offline into online by mv", "Offline/again.tmp", "Sub/again.tmp", true},
        {"online into an offline subfolder by rename", "draft 2.tmp", "Offline/Inner/draft 2.tmp", false},
        {"online into offline while open", "Sub/open.tmp", "Offline/open.tmp", false, true},
        {"offline into online while open", "Offline/open back.tmp", "Sub/open back.tmp", false, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const std::string contents = "the bytes of " + test.label;
        if (test.keptOpen) {
            const std::string half = contents.substr(0, contents.size() / 2);
            const std::string rest = contents.substr(half.size());
            const int fd = ::open((docs / test.source).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(::write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size())) << std::strerror(errno);
            EXPECT_EQ(::rename((docs / test.source).c_str(), (docs / test.destination).c_str()), 0) << std::strerror(errno);
            EXPECT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size())) << std::strerror(errno);
            EXPECT_EQ(::close(fd), 0) << std::strerror(errno);
            EXPECT_EQ(readFile(docs / test.destination), contents);
            EXPECT_FALSE(fs::exists(docs / test.source));
            continue;
        }
        ASSERT_TRUE(writeWhole(docs / test.source, contents)) << std::strerror(errno);
        ASSERT_EQ(readFile(docs / test.source), contents);
        const auto cloudBefore = treeOf(m_base / "cloud/Docs");
        if (test.withMv) {
            const std::string command = "mv '" + (docs / test.source).string() + "' '" + (docs / test.destination).string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        } else {
            errno = 0;
            EXPECT_EQ(::rename((docs / test.source).c_str(), (docs / test.destination).c_str()), 0) << std::strerror(errno);
        }
        EXPECT_EQ(readFile(docs / test.destination), contents);
        // An online folder lists its temporary files; an offline folder's listing leaves them out.
        if (!test.destination.starts_with("Offline/")) {
            EXPECT_EQ(list((docs / test.destination).parent_path()).count(fs::path(test.destination).filename().string()), 1u);
        }
        EXPECT_FALSE(fs::exists(docs / test.source));
        EXPECT_EQ(treeOf(m_base / "cloud/Docs"), cloudBefore);
    }
    // The sync engine's copy of the offline folder holds the files moved into it.
    EXPECT_EQ(readFile(syncRoot / "Docs/Offline/draft.tmp"), "the bytes of online into offline by rename");
    EXPECT_EQ(readFile(syncRoot / "Docs/Offline/Inner/draft 2.tmp"), "the bytes of online into an offline subfolder by rename");
    EXPECT_FALSE(fs::exists(syncRoot / "Docs/Offline/back.tmp"));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// A temporary file that takes a real name on the other side of the offline boundary (a program's save
// into another folder), or a file that takes a temporary name there: whatever a rename answers, the bytes
// are at one of the two names, and mv moves them whole.
TEST_F(RenamesProcessTest, AFileTakingOrLosingATemporaryNameAcrossTheOfflineBoundaryIsNeverLost)
{
    mountWithDocsOfflineOffline();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";

    struct Case {
        std::string label;
        std::string source;  // relative to Docs
        std::string destination;
        bool withMv;
    };
    const std::vector<Case> cases = {
        {"a temporary online file saved under a real offline name", "Sub/report.tmp", "Offline/report.txt", false},
        {"the same by mv", "Sub/report 2.tmp", "Offline/report 2.txt", true},
        {"a temporary offline file saved under a real online name", "Offline/notes.tmp", "Sub/notes.txt", false},
        {"the same by mv", "Offline/notes 2.tmp", "Sub/notes 2.txt", true},
        {"an online file given a temporary offline name", "Sub/plain.txt", "Offline/plain.tmp", false},
        {"an offline file given a temporary online name", "Offline/local.txt", "Sub/local.tmp", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const std::string contents = "the bytes of " + test.label + " " + test.source;
        ASSERT_TRUE(writeWhole(docs / test.source, contents)) << std::strerror(errno);
        ASSERT_EQ(readFile(docs / test.source), contents);
        if (test.withMv) {
            const std::string command = "mv '" + (docs / test.source).string() + "' '" + (docs / test.destination).string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        } else {
            errno = 0;
            if (::rename((docs / test.source).c_str(), (docs / test.destination).c_str()) != 0) {
                // Refused as a move between the two keepers of local copies: the program copies instead.
                EXPECT_EQ(errno, EXDEV) << std::strerror(errno);
                EXPECT_EQ(readFile(docs / test.source), contents);
                EXPECT_FALSE(fs::exists(docs / test.destination));
                continue;
            }
        }
        EXPECT_EQ(readFile(docs / test.destination), contents) << lastLines(allLogs(), 30);
        EXPECT_FALSE(fs::exists(docs / test.source));
    }
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
