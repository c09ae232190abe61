// The real OrvaneUninstaller, copied into an installation folder of its own, run against a private home
// (HOME, XDG folders, TMPDIR in a temporary folder) that holds every per-user item of an installation and
// a few of the user's own: it removes exactly the application's items, keeps the data unless asked,
// never follows a planted link, ends only its own leftover processes, refuses while the application
// runs, and takes its texts from the localization file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <sqlite3.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Process/ProcessIdentity.h"
#include "Platform/Process/ProcessLockFile.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// Upper bound for each wait on the uninstaller or the helper. A program that hangs gives an empty
// status, which compares unequal to any expected exit code, so the test fails instead of blocking.
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr const char* kEntry = "com.orvane.OrvaneConnect.desktop";
// German on purpose: the program's built-in texts are English, so finding these two in the output
// shows that they were read from the localization file the fixture writes.
constexpr const char* kSuccessText = "Alles entfernt.";
constexpr const char* kInUseText = "Noch in Gebrauch.";

// Creates missing parent folders first, because ofstream creates only the file itself. Existing
// contents are replaced.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Uses lstat so that a link counts by itself, whatever it points at. The orvanecli link in
// .local/bin has a target that is never created, so fs::exists would call it absent even if the
// uninstaller had left it in place.
bool isPresent(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A missing or unreadable file reads as empty text, so a comparison with the expected contents
// fails in the ordinary way.
std::string readText(const fs::path& path) { return readWholeFile(path).value_or(""); }

// Covers the shapes an edit has to tell apart: a key whose sole handler is the application (the
// whole line goes), a key shared with writer.desktop (one entry goes, the line stays), and keys
// and a section that never name it.
const std::string kMimeApps =
    "[Default Applications]\n"
    "x-scheme-handler/orvane=com.orvane.OrvaneConnect.desktop\n"
    "x-scheme-handler/https=firefox.desktop\n"
    "x-scheme-handler/orvanecollab=com.orvane.OrvaneConnect.desktop\n"
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document=com.orvane.OrvaneConnect.desktop;writer.desktop;\n"
    "[Added Associations]\n"
    "text/plain=gedit.desktop;\n";
// Compared as a whole, so section headers, line order and the trailing semicolon after
// writer.desktop must also survive the edit.
const std::string kMimeAppsCleaned =
    "[Default Applications]\n"
    "x-scheme-handler/https=firefox.desktop\n"
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document=writer.desktop;\n"
    "[Added Associations]\n"
    "text/plain=gedit.desktop;\n";

// An installation folder with the uninstaller and a private home holding every item an installation
// leaves, plus the user's own things beside them.
class UninstallerWorld {
public:
    UninstallerWorld()
    {
        fs::create_directories(install());
        // The program is copied so that it runs from a folder where the tests can put further
        // programs beside it, such as OrvaneDriveFS or OrvaneConnect, and have them count as part
        // of this installation.
        fs::copy_file(ORVANE_UNINSTALLER_PATH, uninstaller());
        fs::permissions(uninstaller(), fs::perms::owner_all);
        // The file that both planted links lead to. If a removal went through a link instead of
        // deleting the link, this text would be gone.
        writeFile(outside() / "keep.txt", "the user's own");
        // The application's items.
        writeFile(config() / "autostart" / kEntry, "[Desktop Entry]\nExec=OrvaneLauncherHelper\n");
        writeFile(data() / "applications" / kEntry, "[Desktop Entry]\nExec=OrvaneConnect %U\n");
        writeFile(config() / "mimeapps.list", kMimeApps);
        fs::create_directories(home() / ".local/bin");
        // The target is deliberately left out, so the link dangles, as it would once the program
        // files are gone.
        fs::create_symlink(install() / "orvanecli", home() / ".local/bin/orvanecli");
        writeFile(support() / "Private/Keychain/keychain.json", "{}");
        // One planted link lies in the Keychain folder, which goes on every run; the other,
        // directly in the support folder, is met only when the data is removed. Together they test
        // both removal paths.
        fs::create_directory_symlink(outside(), support() / "Private/Keychain/planted");
        writeFile(support() / "Logs/OrvaneConnect.log", "log");
        fs::create_directory_symlink(outside(), support() / "planted");
        writeFile(config() / "Orvane/com.orvane.Orvane-Drive.plist", "<plist/>");
        writeFile(temporary() / "OrvaneConnect/helper", "x");
        // Holds just two texts. RefusesWhileTheApplicationRuns relies on the others being absent
        // to see the built-in fallback, so adding keys here can break that test.
        EXPECT_TRUE(PropertyList::writeFile(support() / "uninstallerLocalization.plist",
                                            {{"OVUninstallerAlertUninstalledSuccessfullyLanguageKey", kSuccessText},
                                             {"OVUninstallerStillBeingUsedAlertMessageLanguageKey", kInUseText}},
                                            PropertyList::Format::xml));
        // The user's own things.
        writeFile(data() / "applications/gedit.desktop", "[Desktop Entry]\n");
        // Has the same file name as the command link but lies elsewhere, so a removal that went by
        // name alone would be caught.
        writeFile(home() / "bin-of-mine/orvanecli", "#!/bin/sh\n");
        writeFile(config() / "autostart/other.desktop", "[Desktop Entry]\n");
    }

    fs::path install() const { return m_root / "install"; }
    fs::path uninstaller() const { return install() / "OrvaneUninstaller"; }
    fs::path home() const { return m_root / "home"; }
    fs::path config() const { return home() / ".config"; }
    fs::path data() const { return home() / ".local/share"; }
    // Lies two levels below data(), so the tests check the parent folder data()/Orvane to see that
    // full removal leaves no empty shell behind.
    fs::path support() const { return data() / "Orvane/OrvaneConnect"; }
    fs::path temporary() const { return m_root / "tmp"; }
    fs::path outside() const { return m_root / "outside"; }
    fs::path root() const { return m_root.path(); }

    // A copy of sleep under the given path, started; the caller owns the process.
    static std::unique_ptr<ChildProcess> startProgramAt(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        // A real copy, not a link, so the running process has its executable at the given path.
        // The tests tell processes of one name apart by that path.
        fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
        auto child = std::make_unique<ChildProcess>();
        // Sleeps for 600 seconds, far longer than the waits in these tests, so an early exit means
        // that something ended it.
        EXPECT_TRUE(child->start(path.string(), {"600"}, {"PATH=/usr/bin:/bin"}, path.string() + ".out"));
        return child;
    }

    // The status is empty if the program did not exit within kRunLimit; the output is what its
    // output file held after the wait.
    struct Run {
        std::optional<int> status;
        std::string output;
    };
    // Runs the uninstaller and waits for it. Every per-user location is passed explicitly and
    // points into the private home, which keeps the real user's files out of reach; a new location
    // the uninstaller consults needs an entry here too.
    Run run(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {}) const
    {
        std::vector<std::string> environment = {"HOME=" + home().string(), "XDG_CONFIG_HOME=" + config().string(),
                                                "XDG_DATA_HOME=" + data().string(), "TMPDIR=" + temporary().string(),
                                                "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})  // the sanitizer builds' settings
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        ChildProcess child;
        // Each run gets its own file (uninstaller-0.out, then uninstaller-1.out), so a second run
        // in the same world cannot be judged by the first one's text. The files lie outside the
        // private home and the folders being cleaned.
        auto output = m_root / ("uninstaller-" + std::to_string(m_runs++) + ".out");
        EXPECT_TRUE(child.start(uninstaller().string(), arguments, environment, output));
        Run result;
        result.status = child.waitForExit(kRunLimit);
        result.output = readText(output);
        return result;
    }

private:
    TemporaryFolder m_root{"uninstall"};
    // Mutable because run() is const yet has to number its output files.
    mutable int m_runs = 0;
};

}  // namespace

TEST(OrvaneUninstaller, RemovesTheApplicationsItemsAndTheDataOnlyWhenAsked)
{
    struct Case {
        std::vector<std::string> arguments;
        bool dataRemoved;
    };
    const Case cases[] = {{{"--yes"}, false}, {{"--yes", "--remove-data"}, true}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.back());
        // A new world for each case, since the previous run has already removed the items this one
        // checks.
        UninstallerWorld world;
        auto run = world.run(testCase.arguments);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(kSuccessText), std::string::npos) << run.output;
        // The copy in the temporary folder belongs to no package; the run has to say so and still
        // exit with 0.
        EXPECT_NE(run.output.find("were not installed by the package manager"), std::string::npos) << run.output;

        EXPECT_FALSE(isPresent(world.config() / "autostart" / kEntry));
        EXPECT_FALSE(isPresent(world.data() / "applications" / kEntry));
        EXPECT_EQ(readText(world.config() / "mimeapps.list"), kMimeAppsCleaned);
        EXPECT_FALSE(isPresent(world.home() / ".local/bin/orvanecli"));
        // Expected in both cases: the keychain goes even when the rest of the data is kept.
        EXPECT_FALSE(isPresent(world.support() / "Private/Keychain"));
        // The user's own things, and what the planted links point at.
        EXPECT_TRUE(isPresent(world.data() / "applications/gedit.desktop"));
        EXPECT_TRUE(isPresent(world.config() / "autostart/other.desktop"));
        EXPECT_TRUE(isPresent(world.home() / "bin-of-mine/orvanecli"));
        EXPECT_EQ(readText(world.outside() / "keep.txt"), "the user's own");

        // Each of these four must be present exactly when the data was not removed: with --yes
        // alone, presence must equal !false, so true; with --remove-data it must equal !true, so
        // false.
        EXPECT_EQ(isPresent(world.support() / "Logs/OrvaneConnect.log"), !testCase.dataRemoved);
        EXPECT_EQ(isPresent(world.data() / "Orvane"), !testCase.dataRemoved);
        EXPECT_EQ(isPresent(world.config() / "Orvane/com.orvane.Orvane-Drive.plist"), !testCase.dataRemoved);
        EXPECT_EQ(isPresent(world.temporary() / "OrvaneConnect"), !testCase.dataRemoved);

        auto again = world.run(testCase.arguments);
        EXPECT_EQ(again.status, 0) << "a second run finds nothing left to fail on: " << again.output;
    }
}

TEST(OrvaneUninstaller, WarnsOfUnsentUploadsBeforeRemovingTheData)
{
    UninstallerWorld world;
    auto database = world.support() / "Private/Storage/drive-1/UploadDB.sqlite";
    fs::create_directories(database.parent_path());
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &connection), SQLITE_OK);
    // Two rows, which is where the "2 files" in the expected warning comes from.
    ASSERT_EQ(sqlite3_exec(connection,
                           "CREATE TABLE PreparedUploads (uuid VARCHAR NOT NULL PRIMARY KEY);"
                           "INSERT INTO PreparedUploads VALUES ('a'), ('b');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the uninstaller runs, so this test holds no open handle on the database while
    // it is read and removed.
    sqlite3_close(connection);

    // The run that keeps the data has to come first: it leaves the database in place for the
    // second run to count.
    auto kept = world.run({"--yes"});
    EXPECT_EQ(kept.output.find("not been uploaded"), std::string::npos) << "no warning while the data stays: " << kept.output;
    auto removed = world.run({"--yes", "--remove-data"});
    ASSERT_EQ(removed.status, 0) << removed.output;
    EXPECT_NE(removed.output.find("2 files have not been uploaded yet"), std::string::npos) << removed.output;
    EXPECT_FALSE(isPresent(database)) << "asked for with --yes, the data goes";
}

TEST(OrvaneUninstaller, EndsItsOwnLeftoverProcessesOnly)
{
    UninstallerWorld world;
    auto ours = UninstallerWorld::startProgramAt(world.install() / "OrvaneDriveFS");
    auto foreign = UninstallerWorld::startProgramAt(world.root() / "elsewhere" / "OrvaneDriveFS");
    // Both must be seen running beforehand; otherwise a program that failed to start would look
    // like one the uninstaller had ended.
    ASSERT_TRUE(ours->isRunning());
    ASSERT_TRUE(foreign->isRunning());

    auto run = world.run({"--yes"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Removed: process " + std::to_string(ours->pid())), std::string::npos) << run.output;
    // Only the fact of an exit counts, not the status, as a process ended from outside need not
    // report a particular one.
    EXPECT_TRUE(ours->waitForExit(std::chrono::seconds(10)).has_value()) << "our leftover daemon was ended";
    EXPECT_TRUE(foreign->isRunning()) << "a program of the same name from elsewhere is not ours";
}

// The sync engine runs a program from wherever the application was told to take it (here the stand-in
// engine from the build folder); the application names the instance it started in the support folder's
// pid file. The uninstaller ends that instance, and only while the file still names it.
TEST(OrvaneUninstaller, EndsTheSyncEngineThePidFileNames)
{
    struct Case {
        const char* name;
        bool startTimeMatches;
        bool ended;
    };
    const Case cases[] = {{"the instance the application started", true, true},
                          {"a pid file left from an earlier instance", false, false}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UninstallerWorld world;
        const fs::path engineData = world.support() / "SyncService";
        const std::string sockets = world.root().string();
        ChildProcess engine;
        ASSERT_TRUE(engine.start(FAKE_SYNC_SERVICE_PATH,
                                 {"--user_agent", "test", "--api_endpoint", "ipc://" + sockets + "/engine-api",
                                  "--notify_endpoint", "ipc://" + sockets + "/engine-notify", "--client_id", "client-1",
                                  "--appdata_path", engineData.string(), ""},
                                 {"PATH=/usr/bin:/bin"}, world.root() / "engine.out"));
        // Up once it has noted its launch.
        ASSERT_TRUE(waitFor([&] { return isPresent(engineData / "launches.jsonl"); }, std::chrono::seconds(30)))
            << readText(world.root() / "engine.out");
        // The start time is read from the live process, because a pid alone can be reused by an
        // unrelated program.
        auto identity = ProcessIdentity::of(engine.pid());
        ASSERT_TRUE(identity);
        // One off is enough to make the file stale: for a start time of 5000 the file says 5001,
        // so the pid is right but the instance is not.
        auto startTime = identity->startTime + (testCase.startTimeMatches ? 0 : 1);
        writeFile(world.support() / "SyncService.pid", std::to_string(engine.pid()) + " " + std::to_string(startTime) + "\n");

        auto run = world.run({"--yes"});
        ASSERT_EQ(run.status, 0) << run.output;
        if (testCase.ended) {
            EXPECT_NE(run.output.find("Removed: process " + std::to_string(engine.pid())), std::string::npos) << run.output;
            EXPECT_TRUE(engine.waitForExit(std::chrono::seconds(10)).has_value()) << "the engine was ended";
        } else {
            // Searches without the "Removed: " prefix, so any mention of this process fails the
            // test, not just its removal.
            EXPECT_EQ(run.output.find("process " + std::to_string(engine.pid())), std::string::npos) << run.output;
            EXPECT_TRUE(engine.isRunning()) << "a pid file that names another start is not followed";
        }
    }
}

TEST(OrvaneUninstaller, RefusesWhileTheApplicationRuns)
{
    enum class Running { program, instanceLock };
    for (auto running : {Running::program, Running::instanceLock}) {
        SCOPED_TRACE(running == Running::program ? "its program runs" : "its instance lock is held");
        UninstallerWorld world;
        // Declared outside the branches so that the process or the lock lasts through the
        // uninstaller's run.
        std::unique_ptr<ChildProcess> application;
        std::unique_ptr<ProcessLockFile> lock;
        if (running == Running::program) {
            application = UninstallerWorld::startProgramAt(world.install() / "OrvaneConnect");
        } else {
            auto taken = ProcessLockFile::acquire(world.support() / "OrvaneConnect.lock");
            ASSERT_TRUE(taken);
            lock = std::move(*taken);
        }
        auto run = world.run({"--yes", "--remove-data"});
        // A refusal exits with 0 just like a success, so the status proves little here; the in-use
        // text and the items still present tell the two apart.
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(kInUseText), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Please quit Orvane Desktop App and try uninstalling again."), std::string::npos)
            << "a text the file lacks falls back to the application's own: " << run.output;
        EXPECT_TRUE(isPresent(world.config() / "autostart" / kEntry));
        EXPECT_TRUE(isPresent(world.support() / "Logs/OrvaneConnect.log"));
        if (application) {
            EXPECT_TRUE(application->isRunning());
        }
    }
}

// A folder that cannot go: a mount inside the data (as root, who may remove anything else), or a folder
// without write permission (as another user).
class UnremovableFolder {
public:
    // The file is written before the folder is locked, as it could not be afterwards. It also
    // matters for the permission case: an empty folder could still be removed through its writable
    // parent, whereas a file inside a folder of mode 0500 cannot be unlinked.
    explicit UnremovableFolder(const fs::path& path) : m_path(path)
    {
        fs::create_directories(path);
        writeFile(path / "file", "x");
        // Root bypasses permission bits, so only a mount point stops it.
        if (::geteuid() == 0)
            m_mounted = std::system(("mount -t tmpfs orvane-test " + path.string() + " 2>/dev/null").c_str()) == 0;
        else
            ::chmod(path.c_str(), 0500);
    }
    ~UnremovableFolder()
    {
        // Undoes the lock so that the surrounding temporary folder can be deleted. The lazy
        // unmount detaches the mount even if something still uses it.
        if (m_mounted)
            (void)std::system(("umount -l " + m_path.string()).c_str());
        else
            ::chmod(m_path.c_str(), 0700);
    }
    // False only for root when the mount failed, for instance in a container that forbids
    // mounting.
    bool usable() const { return m_mounted || ::geteuid() != 0; }

private:
    fs::path m_path;
    bool m_mounted = false;
};

TEST(OrvaneUninstaller, ReportsWhatStayed)
{
    UninstallerWorld world;
    // Declared after the world, so it is destroyed first and the folder is unlocked before the
    // world's own folder goes.
    UnremovableFolder locked(world.support() / "Locked");
    if (!locked.usable())
        GTEST_SKIP() << "no folder here can be kept from root";
    auto run = world.run({"--yes", "--remove-data"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Uninstallation was unsuccessful."), std::string::npos) << run.output;
    // The report names the top folder of the data, not the Locked folder inside it that caused the
    // failure.
    EXPECT_NE(run.output.find("Not removed: " + world.data().string() + "/Orvane"), std::string::npos) << run.output;
    EXPECT_FALSE(isPresent(world.config() / "autostart" / kEntry)) << "the rest was removed";
    // Logs is a sibling of Locked, so its absence shows that removal went on within the same tree
    // after one entry failed.
    EXPECT_FALSE(isPresent(world.support() / "Logs"));
}

TEST(OrvaneUninstaller, UsageErrors)
{
    UninstallerWorld world;
    for (auto arguments : std::vector<std::vector<std::string>>{{"--remove-data"}, {"--force"}}) {
        auto run = world.run(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
    }
    auto noTerminal = world.run({});
    EXPECT_EQ(noTerminal.status, 2) << "no terminal to ask on and no --yes: " << noTerminal.output;
    // The one world serves all three runs, so this single check shows that none of them removed
    // the entry.
    EXPECT_TRUE(isPresent(world.config() / "autostart" / kEntry));
}

TEST(OrvaneUninstallHelper, RunsOnlyAsTheInstalledFileWithoutArguments)
{
    for (auto arguments : std::vector<std::vector<std::string>>{{}, {"--remove", "something-else"}}) {
        ChildProcess helper(ORVANE_UNINSTALL_HELPER_PATH, arguments);
        // With its input closed, a read in the helper meets end of file instead of waiting for
        // text.
        helper.closeInput();
        // Without arguments the helper gets as far as refusing to act and exits with 1; with
        // arguments it exits with 2.
        EXPECT_EQ(helper.waitForExit(kRunLimit), arguments.empty() ? 1 : 2)
            << "the build's copy is not the package's file, so it removes nothing";
    }
}
