// The daemon program as a real child process against the fake application's IPC server and the fake
// cloud (which asks for the drive's token on every call): start-up from its launch arguments, the mount
// in a temporary folder serving the cloud's tree, the statuses it reports, and every way it ends (unmount
// request, SIGTERM, SIGKILL followed by a repairing start). Every test unmounts and stops its child in
// teardown, also when it fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "Platform/Process/ProcessLockFile.h"
#include "Platform/Process/VectorCopies.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/MountNamespaceHolder.h"

namespace {

using namespace daemonprocess;

class OrvaneDriveFSProcessTest : public DaemonProcessFixture {};

TEST_F(OrvaneDriveFSProcessTest, LaunchWithoutAUsableDriveIdEndsWithoutConnecting)
{
    for (bool withDriveId : {false, true}) {
        SCOPED_TRACE(withDriveId);
        auto list = arguments(withDriveId);
        if (withDriveId)
            list.back() = "../../not-a-uuid";
        startChild(list);
        EXPECT_EQ(waitForExit(kWait), 1);
    }
    EXPECT_TRUE(m_application->calls().empty());
    EXPECT_FALSE(isMounted());
    std::string crashExitLog;  // the log goes to the crash_exit folder below the log folder
    for (const auto& file : filesBelow(m_base / "data"))
        if (file.parent_path().filename() == "crash_exit" && file.parent_path().parent_path().filename() == "OrvaneFS")
            crashExitLog += readFile(file);
    EXPECT_NE(crashExitLog.find("[CRITICAL] No access token found"), std::string::npos) << crashExitLog;
}

TEST_F(OrvaneDriveFSProcessTest, DriveDetailsFailureEndsAfterTellingTheUser)
{
    m_application->setDriveDetails(std::nullopt);  // the application knows no such drive
    startChild(arguments());
    EXPECT_EQ(waitForExit(kWait), 1) << readFile(m_base / "daemon.out");
    EXPECT_EQ(m_application->callsOf("drives_details").size(), 1u);
    auto notifications = m_application->callsOf("filesystem_user_notification");
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].params["notification"]["title"], "Unable to connect drive.");
    EXPECT_EQ(notifications[0].params["notification"]["body"], "No access token found in Keychain.");
    // The user information travels as the base64 text of its JSON, as the application decodes it.
    EXPECT_EQ(notifications[0].params["notification"]["userInfo"], "e30=");
    EXPECT_TRUE(m_application->statuses().empty());
    EXPECT_FALSE(isMounted());
}

TEST_F(OrvaneDriveFSProcessTest, AnIPCClientThatCannotConnectEndsAfterBoundedRetries)
{
    auto list = arguments();
    list[1] = "no-such-transport://endpoint";  // refused by the transport at every attempt
    startChild(list);
    EXPECT_EQ(waitForExit(kWait), 1);
    std::string logs;
    for (const auto& file : filesBelow(m_base / "data"))
        logs += readFile(file);
    EXPECT_NE(logs.find("Error: Starting OrvaneConnect Client"), std::string::npos) << logs;
    EXPECT_NE(logs.find("the daemon ends without mounting"), std::string::npos);
    EXPECT_FALSE(isMounted());
}

TEST_F(OrvaneDriveFSProcessTest, MountsAnswersAndEndsOnTheUnmountRequest)
{
    startAndUseMount("hello.txt");
    auto details = m_application->callsOf("drives_details");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].params, (nlohmann::json{{"driveId", kDriveId}}));
    auto status = m_application->callsOf("filesystem_status").front().params;
    EXPECT_EQ(status["driveName"], kDriveName);
    EXPECT_EQ(status["driveUUID"], kDriveId);
    EXPECT_EQ(status["workgroupId"], "wg-1");

    // Another drive's request is not ours. Notifications sent before the daemon's subscription is up are
    // lost, so the request is repeated until the daemon answers it.
    bool unmounted = false;
    for (int attempt = 0; attempt < 100 && !unmounted; ++attempt) {
        m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", "Other Drive"}});
        m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", kDriveName}});
        unmounted = m_application->waitForStatus(2, 200ms);
    }
    ASSERT_TRUE(unmounted);
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_EQ(m_application->statuses(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(isMounted());
    // The log never carries the tokens.
    std::string logs = allLogs();
    EXPECT_NE(logs.find("Drive Mounted."), std::string::npos);
    EXPECT_NE(logs.find("Mounting drive with params"), std::string::npos);
    EXPECT_EQ(logs.find(m_token), std::string::npos);
    EXPECT_EQ(logs.find("refresh-secret"), std::string::npos);
}

TEST_F(OrvaneDriveFSProcessTest, TheMountShowsAndReadsTheCloudsTree)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(list(mountPath()), (std::set<std::string>{"Docs", "top.bin"}));
    EXPECT_EQ(list(mountPath() / "Docs"), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    struct stat status {};
    ASSERT_EQ(::stat((mountPath() / "Docs").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    ASSERT_EQ(::stat((mountPath() / "top.bin").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, static_cast<off_t>(bigContents().size()));
    ASSERT_EQ(::stat((mountPath() / "Docs/a.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 11);
    EXPECT_EQ(::stat((mountPath() / "Docs/missing.txt").c_str(), &status), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(readFile(mountPath() / "Docs/a.txt"), "hello world");
    // It serves with large copies tuned: re-executed once at start, under the same process id and under
    // its own name (what ps, top and pgrep show), not that of the link it was re-executed through.
    if (platform::processorHasFastStringMoves()) {
        EXPECT_NE(readFile("/proc/" + std::to_string(childPid()) + "/environ").find("glibc.cpu.x86_rep_movsb_threshold="),
                  std::string::npos);
    }
    EXPECT_EQ(readFile("/proc/" + std::to_string(childPid()) + "/comm"), "OrvaneDriveFS\n");
    const std::string big = bigContents();
    EXPECT_TRUE(readRange(mountPath() / "top.bin", 5000, 200000) == big.substr(200000, 5000));
    EXPECT_TRUE(readFile(mountPath() / "top.bin") == big);
    // Every request carried the drive's token (the fake cloud answers 401 otherwise).
    for (const auto& request : m_cloud->requests())
        EXPECT_EQ(request.header("Authorization"), "OAUTH oauth_token=" + m_token + ",oauth_version=2.0") << request.path;
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_EQ(allLogs().find(m_token), std::string::npos);
}

TEST_F(OrvaneDriveFSProcessTest, FolderCreationRenameAndRemovalReachTheCloud)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path cloud = m_base / "cloud";
    ASSERT_EQ(::mkdir((mountPath() / "Docs/Made Here").c_str(), 0755), 0) << errno;
    EXPECT_TRUE(fs::is_directory(cloud / "Docs/Made Here"));
    ASSERT_EQ(::rename((mountPath() / "Docs/b.txt").c_str(), (mountPath() / "Docs/renamed.txt").c_str()), 0) << errno;
    EXPECT_FALSE(fs::exists(cloud / "Docs/b.txt"));
    EXPECT_EQ(readFile(cloud / "Docs/renamed.txt"), "second");
    EXPECT_EQ(readFile(mountPath() / "Docs/renamed.txt"), "second");
    ASSERT_EQ(::rename((mountPath() / "Docs/Sub").c_str(), (mountPath() / "Docs/Made Here/Sub").c_str()), 0) << errno;
    EXPECT_TRUE(fs::is_directory(cloud / "Docs/Made Here/Sub"));
    EXPECT_FALSE(fs::exists(cloud / "Docs/Sub"));
    ASSERT_EQ(::unlink((mountPath() / "Docs/renamed.txt").c_str()), 0) << errno;
    EXPECT_TRUE(eventually([&] { return !fs::exists(cloud / "Docs/renamed.txt"); }));
    ASSERT_EQ(::rmdir((mountPath() / "Docs/Made Here/Sub").c_str()), 0) << errno;
    EXPECT_TRUE(eventually([&] { return !fs::exists(cloud / "Docs/Made Here/Sub"); }));
    EXPECT_EQ(list(mountPath() / "Docs"), (std::set<std::string>{"Made Here", "a.txt"}));
    EXPECT_EQ(list(mountPath() / "Docs/Made Here"), (std::set<std::string>{}));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
}

// The daemon asks the cloud for the user's rights in a folder: where the user may only read, the folder
// and its files show read-only modes, and a new file is refused with EACCES before anything reaches the
// cloud; the user is told through an alert.
TEST_F(OrvaneDriveFSProcessTest, AFolderTheUserMayOnlyReadRefusesNewFiles)
{
    m_cloud->setFolderPermission("/Docs", "READ");
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    struct stat status {};
    ASSERT_EQ(::stat((mountPath() / "Docs").c_str(), &status), 0) << errno;
    EXPECT_EQ(status.st_mode & 07777, 0541u);
    ASSERT_EQ(::stat((mountPath() / "Docs/a.txt").c_str(), &status), 0) << errno;
    EXPECT_EQ(status.st_mode & 07777, 0440u);
    errno = 0;
    EXPECT_EQ(::open((mountPath() / "Docs/new.txt").c_str(), O_CREAT | O_WRONLY, 0644), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(::mkdir((mountPath() / "Docs/New").c_str(), 0755), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) {
            return std::any_of(calls.begin(), calls.end(),
                               [](const FakeApplicationIPC::Call& call) { return call.method == "filesystem_alert"; });
        },
        kWait));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/new.txt"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/New"));
    // The daemon's log is written on its own queue: the line follows the refusal shortly.
    EXPECT_TRUE(eventually([&] { return allLogs().find("Creating file at path failed with permission error") != std::string::npos; }));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
}

// Needs the daemon's upload engine: the written file reaches the cloud's folder.
TEST_F(OrvaneDriveFSProcessTest, AFileWrittenThroughTheMountIsUploaded)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    { std::ofstream(mountPath() / "Docs/new.txt") << "written in the mount"; }
    EXPECT_EQ(readFile(mountPath() / "Docs/new.txt"), "written in the mount");
    // The closed file reached the upload engine (the kernel releases it after close returned).
    EXPECT_TRUE(eventually([&] {
        auto logs = allLogs();
        auto handed = logs.find("Handing file to upload");
        return handed != std::string::npos && logs.find("/Docs/new.txt", handed) != std::string::npos;
    }));
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/new.txt") == "written in the mount"; }))
        << "the cloud has: '" << readFile(m_base / "cloud/Docs/new.txt") << "'";
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
}

// The application's upload notifications reach the drive's upload engine: asked for its initial state, it
// answers with its lists of recent and skipped uploads, for this drive.
TEST_F(OrvaneDriveFSProcessTest, TheApplicationsUploadNotificationsReachTheUploadEngine)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    auto initialStates = [](const std::vector<FakeApplicationIPC::Call>& calls) {
        size_t count = 0;
        for (auto& call : calls)
            count += call.method == "upload_didReceiveInitialProgress" && call.params.value("driveId", "") == kDriveId &&
                     call.params.contains("recentlyUploaded") && call.params.contains("skippedFiles");
        return count;
    };
    auto before = initialStates(m_application->calls());
    m_application->publish("upload_fetchInitialState", {{"driveId", kDriveId}});
    EXPECT_TRUE(m_application->waitFor(
        [&](const std::vector<FakeApplicationIPC::Call>& calls) { return initialStates(calls) > before; }, kWait))
        << readFile(m_base / "daemon.out");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
}

// A folder the application makes offline is served from the drive's local sync folder: before the
// subscribed-paths notification the mount shows the cloud's folder, after it the local copies (a file that
// exists only there appears and reads with its local contents). Renaming the offline folder, which has an
// excluded subfolder that exists only in the cloud, renames it in the cloud first.
TEST_F(OrvaneDriveFSProcessTest, AnOfflineFolderIsServedFromTheLocalSyncFolder)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    fs::path syncRoot;
    for (const auto& entry : entriesBelow(m_base / "data")) {
        std::error_code code;
        if (entry.is_directory(code) && entry.path().filename() == kDriveId && entry.path().parent_path().filename() == ".Sync")
            syncRoot = entry.path();
    }
    ASSERT_FALSE(syncRoot.empty()) << "no .Sync folder for the drive";
    fs::create_directories(syncRoot / "Docs");
    { std::ofstream(syncRoot / "Docs/offline.txt") << "the local copy"; }
    { std::ofstream(syncRoot / "Docs/a.txt") << "hello world"; }

    EXPECT_EQ(list(mountPath() / "Docs"), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    m_application->publish("offline_subscribedPathsUpdated",
                           {{"driveId", kDriveId},
                            {"subscribedPaths", nlohmann::json::array({nlohmann::json{{"path", "/Docs"}, {"status", 1}},
                                                                       nlohmann::json{{"path", "/Docs/Sub"}, {"status", 8}}})}});
    EXPECT_TRUE(eventually([&] { return list(mountPath() / "Docs").count("offline.txt") == 1; }))
        << testing::PrintToString(list(mountPath() / "Docs")) << readFile(m_base / "daemon.out");
    EXPECT_EQ(readFile(mountPath() / "Docs/offline.txt"), "the local copy");
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/offline.txt"));
    // Paths outside the offline folder still come from the cloud.
    EXPECT_EQ(readFile(mountPath() / "top.bin"), bigContents());

    std::error_code error;
    fs::rename(mountPath() / "Docs", mountPath() / "Papers", error);
    EXPECT_FALSE(error) << error.message() << readFile(m_base / "daemon.out");
    EXPECT_TRUE(fs::is_directory(m_base / "cloud/Papers/Sub"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs"));
    EXPECT_EQ(readFile(syncRoot / "Papers/offline.txt"), "the local copy");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
}

TEST_F(OrvaneDriveFSProcessTest, ARejectedTokenIsReportedAndTheDaemonKeepsServing)
{
    auto details = FakeApplicationIPC::driveDetails(kDriveId, kDriveName, m_base / "Orvane", m_cloud->baseURL());
    details["token"]["accessToken"] = "not-a-token-the-cloud-issued";
    m_application->setDriveDetails(details);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    (void)list(mountPath());  // the cloud refuses the listing
    EXPECT_TRUE(m_application->waitForStatus(4, kWait));
    EXPECT_TRUE(isMounted());
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_EQ(allLogs().find("not-a-token-the-cloud-issued"), std::string::npos);
}

TEST_F(OrvaneDriveFSProcessTest, ADomainThatWouldSendTheTokenInTheClearFailsTheMount)
{
    auto details = FakeApplicationIPC::driveDetails(kDriveId, kDriveName, m_base / "Orvane", "http://example.com:8080");
    details["token"]["accessToken"] = m_token;
    m_application->setDriveDetails(details);
    startChild(arguments());
    EXPECT_EQ(waitForExit(kWait), 2) << readFile(m_base / "daemon.out");
    EXPECT_EQ(m_application->statuses(), (std::vector<int>{1}));
    EXPECT_FALSE(isMounted());
}

TEST_F(OrvaneDriveFSProcessTest, SigtermOrAnOutsideUnmountEndsAfterReportingUnmounted)
{
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"SIGTERM", [this] { signalChild(SIGTERM); }},
        {"lazy unmount from outside",
         [this] { EXPECT_EQ(std::system(("fusermount3 -uz '" + mountPath().string() + "'").c_str()), 0); }},
    };
    int round = 0;
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        ++round;
        startAndUseMount("hello.txt");
        end();
        EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
        auto statuses = m_application->statuses();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 2), round);
        EXPECT_FALSE(isMounted());
    }
}

// A program started in a mount namespace of its own after the mount (a file manager run apart, as the
// demo's --file-manager does, or a hardened service of the desktop) holds a copy of the drive's mount, and
// the kernel keeps the volume's session alive for it. The daemon's own unmount, on the application's
// request or on SIGTERM, still ends its session and the process, instead of waiting for as long as the
// copy lives.
TEST_F(OrvaneDriveFSProcessTest, EndsAfterItsUnmountWhileAnotherMountNamespaceHoldsTheMount)
{
    auto requestUnmount = [this] {
        // Repeated until the daemon answers: a request sent before its subscription is up is lost.
        (void)waitFor(
            [&] {
                m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", kDriveName}});
                return m_application->waitForStatus(2, 200ms) || !m_child->isRunning();
            },
            kWait, 0ms);
    };
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"the application's unmount request", requestUnmount},
        {"SIGTERM", [this] { signalChild(SIGTERM); }},
    };
    int round = 0;
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        ++round;
        startAndUseMount("held.txt");
        auto holder = MountNamespaceHolder::hold(mountPath(), m_base / "holder.txt");
        ASSERT_TRUE(holder) << "no mount namespace holds a copy of the drive's mount";
        end();
        // Waiting for the session, the daemon would end with the holder, after kHoldFor: kWait is far
        // below that and far above a daemon's own end on a loaded machine.
        auto status = waitForExit(kWait);
        if (!status)
            holder->end();  // the last copy goes: the waiting daemon can end, and teardown finds it gone
        EXPECT_EQ(status, 0) << "the daemon did not end while the copy of its mount lived\n" << lastLines(allLogs(), 40);
        auto statuses = m_application->statuses();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 2), round);
        EXPECT_FALSE(isMounted());
        EXPECT_TRUE(holder->isRunning()) << "the holder ended before the daemon did";
        stopChild();
    }
}

// The files a user writes right after a start that resumes what the earlier run left (here an upload the
// cloud never answered) are the user's: each reads back as written right after its close, also one whose
// open began before the start's resume and ends after it, and none ends in the cancelled uploads. Before,
// the resume, which waits for the cloud's listing of the folders it resumes, read the notes of this run's
// own opens as the earlier run's, and moved a file being written to the cancelled uploads: it then read
// back as missing.
TEST_F(OrvaneDriveFSProcessTest, FilesWrittenWhileTheStartResumesTheEarlierRunsUploadsStayTheirs)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // The earlier run: a released file whose upload the cloud never answered, and a kill.
    fakecloud::Fault unanswered;
    unanswered.method = "POST";
    unanswered.path = "/api/v1/fs-content/Docs/Sub/left.txt";
    unanswered.status = 500;
    unanswered.hold = true;
    m_cloud->addFault(unanswered);
    auto left = writeFileChecked(mountPath() / "Docs/Sub/left.txt", "left by the earlier run");
    ASSERT_TRUE(left) << left.error();
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << linesOf(allLogs(), "left.txt");
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();  // the killed daemon's request is refused

    // The next start asks the cloud for the folder of the upload it resumes, which answers late.
    fakecloud::Fault late;
    late.method = "GET";
    late.path = "/api/v1/fs/Docs/Sub";
    late.hold = true;
    m_cloud->addFault(late);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << linesOf(allLogs(), "Docs/Sub");
    const std::string written = "written by this run";
    std::vector<fs::path> files;
    for (int index = 0; index < 5; ++index) {
        files.push_back(mountPath() / "Docs" / ("new-" + std::to_string(index) + ".txt"));
        auto saved = writeFileChecked(files.back(), written);
        ASSERT_TRUE(saved) << files.back() << ": " << saved.error();
        auto read = readFileChecked(files.back());
        ASSERT_TRUE(read) << files.back() << " read back: " << read.error();
        EXPECT_EQ(*read, written) << files.back();
    }
    const auto open = mountPath() / "Docs/open.txt";
    const int fd = ::open(open.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, written.data(), written.size()), static_cast<ssize_t>(written.size())) << std::strerror(errno);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    // The resume has run once the earlier run's upload reached the cloud.
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/Sub/left.txt") == "left by the earlier run"; }))
        << linesOf(allLogs(), "left.txt");
    ASSERT_EQ(::close(fd), 0) << std::strerror(errno);
    files.push_back(open);
    for (const auto& file : files) {
        auto read = readFileChecked(file);
        ASSERT_TRUE(read) << file << " read back: " << read.error() << "\n" << linesOf(allLogs(), file.filename().string());
        EXPECT_EQ(*read, written) << file;
        EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs" / file.filename()) == written; }))
            << file << " never reached the cloud\n" << linesOf(allLogs(), file.filename().string());
    }
    EXPECT_FALSE(fs::exists(m_base / "home/Desktop/Orvane Cancelled Uploads")) << linesOf(allLogs(), "cancelled");
    endDaemon();
}

// A file written just before the kill is not lost: it is in the cloud after the next start (uploaded
// before the kill, or resumed by the next daemon), and reads the same through the new mount.
TEST_F(OrvaneDriveFSProcessTest, StartAfterSigkillRepairsTheStaleMountAndKeepsTheCache)
{
    startAndUseMount("kept.txt");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(list(mountPath() / "Docs"), (std::set<std::string>{"Sub", "a.txt", "b.txt", "kept.txt"}));
    const fs::path database = metadataDatabase();
    ASSERT_FALSE(database.empty());
    struct stat before {};
    ASSERT_EQ(::stat(database.c_str(), &before), 0);
    // The kill comes once the upload engine has taken the file into its store (a file closed a moment
    // before a crash is not promised to anyone), or when there is no engine.
    EXPECT_TRUE(eventually([&] {
        return allLogs().find("UploadPreparedEvent") != std::string::npos;
    }));
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    ASSERT_TRUE(isMounted()) << "the killed daemon leaves its mount behind";

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    struct stat after {};
    ASSERT_EQ(::stat(database.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the metadata database is kept, not made anew";
    EXPECT_EQ(readFile(mountPath() / "Docs/a.txt"), "hello world");
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/kept.txt") == "through the mount"; }))
        << "the file written before the kill never reached the cloud";
    // The listing the new daemon cached before the upload ended lives a few seconds.
    EXPECT_TRUE(eventually([&] { return list(mountPath() / "Docs").contains("kept.txt"); }));
    EXPECT_EQ(readFile(mountPath() / "Docs/kept.txt"), "through the mount");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_FALSE(isMounted());
}

// One daemon per drive: while it serves, the daemon holds the drive's lock file beside the drive's
// databases; ending the lock's holder (as the application does with a daemon left from before) ends it as
// SIGTERM does, unmounted. While another process holds the lock, a daemon for the drive ends without
// asking for the drive, so it never opens the databases the other one holds.
TEST_F(OrvaneDriveFSProcessTest, OnlyTheHolderOfTheDrivesLockServesTheDrive)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    fs::path lockFile;
    for (const auto& file : filesBelow(m_base / "data"))
        if (file.filename() == "OrvaneDriveFS.lock")
            lockFile = file;
    ASSERT_FALSE(lockFile.empty());
    EXPECT_EQ(lockFile.parent_path().filename(), kDriveId);
    EXPECT_TRUE(fs::exists(metadataDatabase().parent_path() / "OrvaneDriveFS.lock")) << "beside the databases";
    EXPECT_EQ(ProcessLockFile::holder(lockFile), childPid());
    EXPECT_TRUE(ProcessLockFile::endHolder(lockFile, kWait, 5s));
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_FALSE(isMounted());

    auto held = ProcessLockFile::acquire(lockFile);
    ASSERT_TRUE(held);
    const auto detailsBefore = m_application->callsOf("drives_details").size();
    startChild(arguments());
    EXPECT_EQ(waitForExit(kWait), 1);
    EXPECT_EQ(m_application->callsOf("drives_details").size(), detailsBefore);
    EXPECT_FALSE(isMounted());
    EXPECT_NE(allLogs().find("Another OrvaneDriveFS serves this drive"), std::string::npos);
}

// What the daemon makes in the application-support folder (its logs and their folders, the drive's
// databases, caches and lock) is the user's alone: folders 0700, files without group or other bits. The
// local copies of offline files below ".Sync" keep the modes the drive shows for them.
TEST_F(OrvaneDriveFSProcessTest, WhatTheDaemonMakesIsPrivate)
{
    startAndUseMount("private.txt");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path applicationSupport = m_base / "data/Orvane";
    ASSERT_TRUE(fs::is_directory(applicationSupport));
    std::vector<std::string> open;
    auto check = [&](const fs::path& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            return;
        mode_t mode = status.st_mode & 07777;
        if (S_ISDIR(status.st_mode) ? mode != 0700 : (mode & 077) != 0)
            open.push_back(path.lexically_relative(applicationSupport).string() + " " + std::to_string(mode));
    };
    check(applicationSupport);
    for (auto walk = fs::recursive_directory_iterator(applicationSupport); walk != fs::recursive_directory_iterator();
         ++walk) {
        if (walk->path().filename() == ".Sync") {
            check(walk->path());
            walk.disable_recursion_pending();
            continue;
        }
        check(walk->path());
    }
    EXPECT_TRUE(open.empty()) << ::testing::PrintToString(open);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
}

}  // namespace
