// The daemon's transfers seen through a real mount of the real daemon over the fake cloud: a file opened
// for writing is locked in the cloud and unlocked after its release, its upload carries the lock token
// (which never reaches a log), files the upload validators refuse never reach the cloud and the user is
// told, and a read asks the cloud only for the ranges read.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>


#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

class MountTransfersProcessTest : public DaemonProcessFixture {
protected:
    // The lock and unlock requests of a file's item, in order: ("lock" | "unlock", lock token).
    std::vector<std::pair<std::string, std::string>> lockActions(const std::string& cloudPath) const
    {
        std::vector<std::pair<std::string, std::string>> actions;
        for (auto& request : requestsTo("POST", "/api/v1/fs" + cloudPath)) {
            auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (!body.is_object())
                continue;
            auto action = body.value("action", "");
            if (action == "lock" || action == "unlock")
                actions.emplace_back(action, body.value("lock_token", ""));
        }
        return actions;
    }

};

TEST_F(MountTransfersProcessTest, AFileOpenedForWritingIsLockedItsUploadCarriesTheTokenAndReleaseUnlocksIt)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string cloudPath = "/Docs/a.txt";
    int fd = ::open((mountPath() / "Docs/a.txt").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << errno;
    // The lock is sent while the file is open (after the locking engine's gathering time).
    bool locked = eventually([&] { return !lockActions(cloudPath).empty() && m_cloud->lockOf(cloudPath); });
    // The token is the one the cloud granted; the lock request itself asks with none.
    auto held = m_cloud->lockOf(cloudPath);
    const std::string lockToken = held ? held->token : std::string();
    const std::string contents = "changed while locked";
    EXPECT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    EXPECT_EQ(::close(fd), 0);
    ASSERT_TRUE(locked) << readFile(m_base / "daemon.out");
    auto first = lockActions(cloudPath).front();
    EXPECT_EQ(first.first, "lock");
    EXPECT_EQ(first.second, "");
    ASSERT_FALSE(lockToken.empty());

    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/a.txt") == contents; }))
        << "the cloud has: '" << readFile(m_base / "cloud/Docs/a.txt") << "'";
    auto uploads = uploadsOf(cloudPath);
    ASSERT_FALSE(uploads.empty());
    for (auto& upload : uploads)
        EXPECT_EQ(upload.header("X-Orvane-Lock-Token"), lockToken) << upload.target;
    // The release unlocks the file; the cloud's item is unlocked at the end.
    EXPECT_TRUE(eventually([&] {
        auto actions = lockActions(cloudPath);
        return !actions.empty() && actions.back().first == "unlock";
    })) << testing::PrintToString(lockActions(cloudPath));
    // Reads of other files carry no lock token.
    EXPECT_EQ(readFile(mountPath() / "Docs/b.txt"), "second");
    for (auto& request : m_cloud->requests())
        EXPECT_TRUE(request.path.find(cloudPath) != std::string::npos || !request.header("X-Orvane-Lock-Token"))
            << request.method << " " << request.target;
    endDaemon();
    const std::string logs = allLogs();
    EXPECT_EQ(logs.find(lockToken), std::string::npos) << "the lock token reached a log";
    EXPECT_EQ(logs.find(m_token), std::string::npos);
}

// A walk of a folder the drive has listed (a stat of each file, as find, ls -l or a file manager does)
// asks the cloud nothing per file: the listing told each file's lock state, which the permission bits
// of each stat need.
TEST_F(MountTransfersProcessTest, AWalkOfAListedFolderSendsNoRequestPerFile)
{
    constexpr int kFiles = 24;
    fs::create_directories(m_base / "cloud/Docs/Walk");
    std::set<std::string> names;
    for (int index = 0; index < kFiles; ++index) {
        names.insert("file-" + std::to_string(index) + ".txt");
        writeCloudFile("Docs/Walk/file-" + std::to_string(index) + ".txt", "contents " + std::to_string(index));
    }
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path walk = mountPath() / "Docs/Walk";
    ASSERT_EQ(list(walk), names);
    m_cloud->clearRequests();

    for (const auto& name : names) {
        struct stat status {};
        ASSERT_EQ(::stat((walk / name).c_str(), &status), 0) << name << ": " << errno;
        EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
        EXPECT_EQ(status.st_mode & 0777, 0640u) << name << ": an unlocked file in a writable folder";
    }
    const auto requests = m_cloud->requests();
    std::vector<std::string> perFile;
    for (const auto& request : requests)
        for (const auto& name : names)
            if (request.target.find(name) != std::string::npos || request.body.find(name) != std::string::npos)
                perFile.push_back(request.method + " " + request.target + " " + request.body);
    EXPECT_TRUE(perFile.empty()) << perFile.size() << " requests for single files, the first: " << perFile.front();
    EXPECT_LE(requests.size(), 2u) << "requests for the folder: a few at most";
    endDaemon();
}

// A refused file never reaches the cloud and the refusal is logged: a damaged document is kept local (the
// upload engine refuses it without telling the user), a file directly in "/Shared" is refused at its
// creation already, with the file system's alert. The accepted file written after them arrives, so the
// engine kept going.
TEST_F(MountTransfersProcessTest, FilesTheValidatorsRefuseNeverReachTheCloudAndTheRefusalIsLogged)
{
    fs::create_directories(m_base / "cloud/Shared");
    m_cloud->rescan();
    struct Case {
        std::string cloudPath;
        std::string contents;
        int createError;     // the error of the creation; 0: created, refused by the upload engine
        std::string logged;  // the refusal's line in the daemon's logs (with the path when it has one)
    };
    const std::vector<Case> cases = {
        // An Office document whose contents do not start with a document header (a half-written one).
        {"/Docs/report.docx", "plain text, not a document", 0, "UploadInvalidatedEvent"},
        // Files cannot be made directly in the shared folders' parent.
        {"/Shared/direct.txt", "made in the wrong place", EACCES, "[FUSE] Alert"},
    };
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (auto& refused : cases) {
        SCOPED_TRACE(refused.cloudPath);
        int fd = ::open((mountPath() / fs::path(refused.cloudPath).relative_path()).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (refused.createError != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, refused.createError);
        } else {
            ASSERT_GE(fd, 0) << errno;
        }
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, refused.contents.data(), refused.contents.size()), static_cast<ssize_t>(refused.contents.size()));
            ::close(fd);
        }
    }
    for (auto& refused : cases) {
        SCOPED_TRACE(refused.cloudPath);
        EXPECT_TRUE(eventually([&] {
            auto lines = linesOf(allLogs(), refused.logged);
            return !lines.empty() && (refused.createError == 0 || lines.find(refused.cloudPath) != std::string::npos);
        }))
            << linesOf(allLogs(), fs::path(refused.cloudPath).filename().string());
    }
    { std::ofstream(mountPath() / "Docs/accepted.txt") << "accepted"; }
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/accepted.txt") == "accepted"; }));
    for (auto& refused : cases) {
        SCOPED_TRACE(refused.cloudPath);
        EXPECT_TRUE(uploadsOf(refused.cloudPath).empty());
        EXPECT_FALSE(fs::exists(m_base / "cloud" / fs::path(refused.cloudPath).relative_path()));
    }
    endDaemon();
}

// A read in the middle of a large file is answered from ranged requests around the part read, never from
// the file's start. The read manager also fetches the whole file once in the background to cache it; that
// request says so in its "X-Orvane-Service-Event" header. That download is held after its first bytes:
// on a loaded machine it could otherwise hold the part read already when the read comes, and the read
// would rightly take it from there.
TEST_F(MountTransfersProcessTest, AReadThroughTheMountAsksTheCloudForTheRangesRead)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string big = bigContents();
    struct stat status {};
    ASSERT_EQ(::stat((mountPath() / "top.bin").c_str(), &status), 0);
    m_cloud->clearRequests();
    fakecloud::Fault heldFullDownload;
    heldFullDownload.method = "GET";
    heldFullDownload.path = "/api/v1/fs-content/top.bin";
    heldFullDownload.requestHeaders = {{"X-Orvane-Service-Event", "full-download-in-background"}};
    heldFullDownload.holdAfterBytes = 16 * 1024;
    m_cloud->addFault(heldFullDownload);
    const off_t offset = 200000;
    const size_t size = 5000;
    EXPECT_TRUE(readRange(mountPath() / "top.bin", size, offset) == big.substr(offset, size));
    EXPECT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << "no full download in the background";
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    std::string seen;
    for (auto& download : requestsTo("GET", "/api/v1/fs-content/top.bin"))
        seen += download.header("Range").value_or("<no range>") + " " + download.header("X-Orvane-Service-Event").value_or("") + "\n";
    bool coversTheRead = false;
    size_t fullDownloads = 0;
    for (auto& download : requestsTo("GET", "/api/v1/fs-content/top.bin")) {
        auto range = download.header("Range");
        if (!range) {
            EXPECT_EQ(download.header("X-Orvane-Service-Event"), "full-download-in-background") << seen;
            ++fullDownloads;
            continue;
        }
        EXPECT_FALSE(download.header("X-Orvane-Service-Event")) << seen;
        unsigned long long first = 0, last = 0;
        ASSERT_EQ(std::sscanf(range->c_str(), "bytes=%llu-%llu", &first, &last), 2) << *range;
        // Read-ahead may reach past the part read; nothing before the block that holds its start.
        EXPECT_GE(first, 128u * 1024) << seen;
        EXPECT_LT(last - first, big.size() / 2) << seen;
        coversTheRead = coversTheRead || (first <= static_cast<unsigned long long>(offset) &&
                                          last >= static_cast<unsigned long long>(offset) + size - 1);
    }
    EXPECT_TRUE(coversTheRead) << seen;
    EXPECT_LE(fullDownloads, 1u) << seen;
    endDaemon();
}

// A file closed a moment before the daemon is killed (the engine may not have taken it into its store
// yet) is uploaded by the next daemon. The kill comes as soon as the close reached the daemon: the file is
// in its hand-off journal, or the engine already prepared it.
TEST_F(MountTransfersProcessTest, AFileClosedJustBeforeASigkillIsUploadedAfterTheRestart)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string contents(64 * 1024, 'k');
    { std::ofstream(mountPath() / "Docs/closed-late.bin", std::ios::binary) << contents; }
    // Polled closely so that the kill usually lands before the preparation, but after the release handed
    // the file over (before it, the open had not ended: see FlushHandOffProcessTest). The only upload of
    // the test: a prepared event is this file's.
    bool inJournal = false;
    const bool reached = waitFor(
        [&] {
            auto ids = handOffJournalIds();
            inJournal = !ids.empty() && !ids.contains("written:/Docs/closed-late.bin");
            return inJournal || allLogs().find("UploadPreparedEvent") != std::string::npos;
        },
        kWait, 1ms);
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    ASSERT_TRUE(reached) << "the close never reached the daemon" << readFile(m_base / "daemon.out");
    RecordProperty("killedWhileJournalled", inJournal ? "yes" : "no");

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/closed-late.bin") == contents; }))
        << "the file closed before the kill never reached the cloud\n"
        << linesOf(allLogs(), "closed-late") << linesOf(allLogs(), "Upload") << linesOf(allLogs(), "Resuming");
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }));
    endDaemon();
}

// Files uploaded, then read and removed at once: every one leaves the cloud, also when the read's release
// is still on its way when rm comes (the file is kept under a hidden name until it arrives) and when the
// file is known only from its own upload (no listing gave it a creation date yet).
TEST_F(MountTransfersProcessTest, FilesUploadedThenReadAndRemovedLeaveTheCloud)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int kFiles = 10;
    auto name = [](int index) { return "Docs/read-then-removed-" + std::to_string(index) + ".txt"; };
    for (int index = 0; index < kFiles; ++index)
        std::ofstream(mountPath() / name(index)) << "uploaded " << index;
    for (int index = 0; index < kFiles; ++index)
        ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud" / name(index)) == "uploaded " + std::to_string(index); }))
            << name(index);
    for (int index = 0; index < kFiles; ++index) {
        EXPECT_EQ(readFile(mountPath() / name(index)), "uploaded " + std::to_string(index));
        std::error_code error;
        EXPECT_TRUE(fs::remove(mountPath() / name(index), error)) << name(index) << ": " << error.message();
    }
    for (int index = 0; index < kFiles; ++index)
        EXPECT_TRUE(eventually([&] { return !fs::exists(m_base / "cloud" / name(index)); }))
            << name(index) << " stayed in the cloud\n" << linesOf(allLogs(), "read-then-removed-" + std::to_string(index));
    endDaemon();
}

// A file removed while open, the daemon killed before the open's release: the next daemon sends the
// delete (the file is gone from the cloud and from the mount).
TEST_F(MountTransfersProcessTest, AFileRemovedWhileOpenLeavesTheCloudWhenTheDaemonDiesBeforeItsRelease)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    int fd = ::open((mountPath() / "Docs/b.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << errno;
    char byte = 0;
    EXPECT_EQ(::read(fd, &byte, 1), 1);
    std::error_code error;
    EXPECT_TRUE(fs::remove(mountPath() / "Docs/b.txt", error)) << error.message();
    EXPECT_FALSE(fs::exists(mountPath() / "Docs/b.txt"));
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    ::close(fd);  // the daemon is gone: the error does not matter
    ASSERT_TRUE(fs::exists(m_base / "cloud/Docs/b.txt")) << "deleted before the release";

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    EXPECT_TRUE(eventually([&] { return !fs::exists(m_base / "cloud/Docs/b.txt"); }))
        << "the delete of the file removed while open never went out\n" << linesOf(allLogs(), "b.txt");
    EXPECT_FALSE(fs::exists(mountPath() / "Docs/b.txt"));
    EXPECT_EQ(readFile(mountPath() / "Docs/a.txt"), "hello world");
    endDaemon();
}

// An archive unpacked into the drive, the daemon stopped while the cloud already holds some of its files
// whose uploads the daemon still counts as running (their answers never came), then started again: every
// file reads with its bytes, and a file made in one of its folders is there too.
TEST_F(MountTransfersProcessTest, AnUnpackedTreeStoppedWhileItsUploadsAreAnsweredLateReadsWholeAfterTheRestart)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    fakecloud::Fault late;
    late.method = "POST";
    late.path = "/api/v1/fs-content/Docs/tree/*";
    late.holdAnswer = true;
    m_cloud->addFault(late);
    std::map<std::string, std::string> files;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 2; ++b) {
            const auto folder = "Docs/tree/a" + std::to_string(a) + "/b" + std::to_string(b);
            ASSERT_TRUE(fs::create_directories(mountPath() / folder));
            for (int f = 0; f < 5; ++f) {
                const auto name = folder + "/file" + std::to_string(f) + ".dat";
                files[name] = std::string(100 + 37 * (a * 10 + b * 5 + f), static_cast<char>('a' + f)) + name;
                std::ofstream(mountPath() / name, std::ios::binary) << files[name];
            }
        }
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << readFile(m_base / "daemon.out");
    endDaemon();
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [name, contents] : files) {
        struct stat status {};
        EXPECT_TRUE(eventually([&] { return ::stat((mountPath() / name).c_str(), &status) == 0; }))
            << name << ": " << std::strerror(errno) << "\n" << linesOf(allLogs(), name.substr(5));
        EXPECT_EQ(readFile(mountPath() / name), contents) << name;
        EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud" / name) == contents; })) << name;
    }
    { std::ofstream(mountPath() / "Docs/tree/a2/b1/new.txt") << "made after the restart"; }
    EXPECT_EQ(readFile(mountPath() / "Docs/tree/a2/b1/new.txt"), "made after the restart");
    endDaemon();
}

}  // namespace
