// The daemon's record of a path's uploads, through the real daemon's mount over the fake cloud with the
// shipped readiness delay (an upload starts 3 s after its file's close): a file renamed whatever its
// uploads are doing ends under the new name only, with its last save; files removed just as their
// uploads start are gone from the mount and the cloud, and their folder is removed at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;
using Clock = std::chrono::steady_clock;

constexpr auto kReadinessDelay = 3s;  // the upload engine's, as shipped

// 200 KB whose bytes depend on `seed`: two saves of one size that differ everywhere.
std::string save(int seed)
{
    std::string contents(200 * 1024, '\0');
    for (size_t index = 0; index < contents.size(); ++index)
        contents[index] = static_cast<char>((index * 131 + static_cast<size_t>(seed) * 17) % 251);
    return contents;
}

class UploadPathRecordProcessTest : public DaemonProcessFixture {
protected:
    fs::path cloud() const { return m_base / "cloud"; }

    // Every upload the daemon took over has ended (its journal entry goes with it).
    void waitForTheUploadsToEnd()
    {
        EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); })) << testing::PrintToString(handOffJournal())
                                                                         << lastLines(allLogs(), 40);
    }

    // The mount and the cloud hold `contents` under `kept` and nothing under `gone`, both in Docs/Sub.
    void expectOnly(const std::string& kept, const std::string& contents, const std::string& gone)
    {
        const fs::path folder = "Docs/Sub";
        EXPECT_TRUE(eventually([&] { return readFile(cloud() / folder / kept) == contents && !fs::exists(cloud() / folder / gone); }))
            << testing::PrintToString(list(cloud() / folder)) << lastLines(allLogs(), 40);
        waitForTheUploadsToEnd();
        EXPECT_EQ(list(cloud() / folder), (std::set<std::string>{kept}));
        EXPECT_TRUE(readFile(cloud() / folder / kept) == contents) << readFile(cloud() / folder / kept).size();
        EXPECT_EQ(list(mountPath() / folder), (std::set<std::string>{kept}));
        EXPECT_TRUE(readFile(mountPath() / folder / kept) == contents);
        EXPECT_EQ(statError(mountPath() / folder / gone), ENOENT);
    }

    static int renamed(const fs::path& from, const fs::path& to)
    {
        errno = 0;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
};

enum class StateAtRename { readinessDelay, secondSaveWaiting, running, waitingForRetry };

struct RenameCase {
    const char* label;
    StateAtRename state;
    friend void PrintTo(const RenameCase& test, std::ostream* out) { *out << test.label; }
};

class RenameOfAnUploadingFile : public UploadPathRecordProcessTest, public ::testing::WithParamInterface<RenameCase> {};

// a.txt written and renamed to b.txt while its upload is in each of its states. The user's case is
// "SecondSaveWaiting": saved, saved again in place 1 s after the first close, and renamed as soon as the
// cloud holds the first save: the second save went to the old name, which came back in the cloud and the
// mount beside a stale b.txt.
TEST_P(RenameOfAnUploadingFile, EndsUnderTheNewNameOnlyWithItsLastSave)
{
    const auto& test = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub";
    const std::string post = "/api/v1/fs-content/Docs/Sub/a.txt";
    if (test.state == StateAtRename::running) {
        fakecloud::Fault held;
        held.method = "POST", held.path = post, held.hold = true;
        m_cloud->addFault(held);
    } else if (test.state == StateAtRename::waitingForRetry) {
        fakecloud::Fault busy;
        busy.method = "POST", busy.path = post, busy.status = 503, busy.times = 1;
        m_cloud->addFault(busy);
    }
    ASSERT_TRUE(writeWhole(folder / "a.txt", save(1))) << std::strerror(errno);
    const auto firstClose = Clock::now();
    std::string last = save(1);
    switch (test.state) {
    case StateAtRename::readinessDelay:
        break;
    case StateAtRename::secondSaveWaiting:
        std::this_thread::sleep_until(firstClose + 1s);  // the user's pace
        ASSERT_TRUE(writeWhole(folder / "a.txt", save(2))) << std::strerror(errno);
        last = save(2);
        ASSERT_TRUE(eventually([&] { return readFile(cloud() / "Docs/Sub/a.txt") == save(1); })) << lastLines(allLogs(), 40);
        break;
    case StateAtRename::running:
        ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
        break;
    case StateAtRename::waitingForRetry:
        ASSERT_TRUE(eventually([&] { return !requestsTo("POST", post).empty(); })) << lastLines(allLogs(), 30);
        break;
    }
    EXPECT_EQ(renamed(folder / "a.txt", folder / "b.txt"), 0);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    expectOnly("b.txt", last, "a.txt");
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(States, RenameOfAnUploadingFile,
                         ::testing::Values(RenameCase{"ReadinessDelay", StateAtRename::readinessDelay},
                                           RenameCase{"SecondSaveWaiting", StateAtRename::secondSaveWaiting},
                                           RenameCase{"Running", StateAtRename::running},
                                           RenameCase{"WaitingForRetry", StateAtRename::waitingForRetry}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file written and at once renamed over another just written (a program's save through a temporary
// file): the destination ends with the renamed file's bytes, not with the ones it replaced.
TEST_F(UploadPathRecordProcessTest, ARenameOverAJustWrittenFileKeepsTheRenamedBytes)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub";
    ASSERT_TRUE(writeWhole(folder / "b.txt", save(1))) << std::strerror(errno);
    ASSERT_TRUE(writeWhole(folder / "a.txt", save(2))) << std::strerror(errno);
    EXPECT_EQ(renamed(folder / "a.txt", folder / "b.txt"), 0);
    expectOnly("b.txt", save(2), "a.txt");
    endDaemon();
}

// A file renamed over a file the cloud holds, before anything lists their folder again: the cloud and the
// mount keep only the destination, with the renamed bytes. Renamed once its last upload has ended, the
// cloud's copy of the old name was deleted, but the mount kept listing it for good, its reads failing with
// "Input/output error" (the entry the upload's end left for the folder's listing stayed); renamed just
// after a save whose upload still waited, that upload went on under the old name, at times after the
// deletion, and the name came back in the cloud too. The user's case is "SavedTwiceMovedAsideAndBack":
// draft3.pptx written, rewritten in place 3.2 s after its close, moved aside to draft3.pptx.part and back
// 2.2 s later (a program's save), then renamed over a5.pptx.
enum class BeforeTheRename { uploaded, savedAgainWaiting, savedTwiceMovedAsideAndBack };

struct RenameOverCase {
    const char* label;
    BeforeTheRename steps;
    friend void PrintTo(const RenameOverCase& test, std::ostream* out) { *out << test.label; }
};

class RenameOverACloudFile : public UploadPathRecordProcessTest, public ::testing::WithParamInterface<RenameOverCase> {
protected:
    // `size` bytes of the save of `seed`, beginning as an Office document does (the drive uploads no
    // document without its header).
    static std::string document(int seed, size_t size)
    {
        return save(seed).substr(0, size).replace(0, 4, std::string("PK\x03\x04", 4));
    }
};

TEST_P(RenameOverACloudFile, LeavesOnlyTheDestinationWithTheRenamedBytes)
{
    const auto& test = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub";
    const fs::path source = folder / "draft3.pptx";
    ASSERT_TRUE(writeWhole(folder / "a5.pptx", document(1, 2000))) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(cloud() / "Docs/Sub/a5.pptx") == document(1, 2000); })) << lastLines(allLogs(), 40);
    std::string last = document(2, 2431);
    ASSERT_TRUE(writeWhole(source, last)) << std::strerror(errno);
    const auto firstClose = Clock::now();
    size_t uploads = 1;
    switch (test.steps) {
    case BeforeTheRename::uploaded:
        break;
    case BeforeTheRename::savedAgainWaiting:
        ASSERT_TRUE(eventually([&] { return readFile(cloud() / "Docs/Sub/draft3.pptx") == last; })) << lastLines(allLogs(), 40);
        last = document(4, 2431);
        ASSERT_TRUE(writeWhole(source, last)) << std::strerror(errno);
        break;
    case BeforeTheRename::savedTwiceMovedAsideAndBack: {
        std::this_thread::sleep_until(firstClose + 3170ms);  // the user's pace: the first upload is starting
        const std::string patch = document(3, 947);
        const int fd = ::open(source.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::pwrite(fd, patch.data(), patch.size(), 1484), static_cast<ssize_t>(patch.size())) << std::strerror(errno);
        ASSERT_EQ(::close(fd), 0) << std::strerror(errno);
        last.replace(1484, patch.size(), patch);
        ASSERT_TRUE(eventually([&] { return readFile(cloud() / "Docs/Sub/draft3.pptx") == last; })) << lastLines(allLogs(), 40);
        const fs::path aside = folder / "draft3.pptx.part";
        ASSERT_EQ(renamed(source, aside), 0);
        std::this_thread::sleep_until(Clock::now() + 2150ms);
        ASSERT_EQ(renamed(aside, source), 0);
        uploads = 3;  // the version put back is handed over again
        break;
    }
    }
    // Its last upload has ended: the cloud has had every version, and the daemon knows it.
    if (test.steps != BeforeTheRename::savedAgainWaiting) {
        ASSERT_TRUE(eventually([&] { return uploadsOf("/Docs/Sub/draft3.pptx").size() >= uploads && handOffJournal().empty(); }))
            << uploadsOf("/Docs/Sub/draft3.pptx").size() << testing::PrintToString(handOffJournal()) << lastLines(allLogs(), 40);
    }
    EXPECT_EQ(renamed(source, folder / "a5.pptx"), 0);
    expectOnly("a5.pptx", last, "draft3.pptx");
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Steps, RenameOverACloudFile,
                         ::testing::Values(RenameOverCase{"Uploaded", BeforeTheRename::uploaded},
                                           RenameOverCase{"SavedAgainWaiting", BeforeTheRename::savedAgainWaiting},
                                           RenameOverCase{"SavedTwiceMovedAsideAndBack", BeforeTheRename::savedTwiceMovedAsideAndBack}),
                         [](const auto& info) { return std::string(info.param.label); });

// New files each saved, rewritten in place 1 s after the save's close (the first upload, still waiting its
// readiness delay, gives way to the second) and renamed to a new name 3 s after the rewrite's close, one
// file per step from 30 ms before the second upload's start to 30 ms after it: the second upload starts as
// the rename comes, and its start may still name the old path. Each rename answers 0, and no old name is
// left in the mount (listed or found) or in the cloud, and every new name reaches the cloud with the
// rewrite's bytes. Before, a start naming the old path handled after the rename put the old name back in
// the mount's listing for good; and an upload whose check answered under the old name after the rename
// was dropped, its file listed and read in the mount but never in the cloud.
TEST_F(UploadPathRecordProcessTest, ARenameAsTheRewritesUploadStartsLeavesNoOldName)
{
    constexpr int kSteps = 31;
    constexpr auto kStep = 2ms;
    const auto first = [](int index) { return save(2 * index + 1); };
    const auto second = [](int index) { return save(2 * index + 2); };
    const auto oldName = [](int index) { return "data" + std::to_string(index) + ".bin"; };
    const auto newName = [](int index) { return "report" + std::to_string(index) + ".bin"; };
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub";
    std::vector<std::thread> workers;
    std::vector<int> answers(kSteps, -1);
    for (int index = 0; index < kSteps; ++index)
        workers.emplace_back([&, index] {
            const auto name = folder / oldName(index);
            if (!writeWhole(name, first(index)))
                return;
            std::this_thread::sleep_until(Clock::now() + 1s);
            int fd = ::open(name.c_str(), O_WRONLY);  // in place: the same size, other bytes
            if (fd < 0)
                return;
            const auto bytes = second(index);
            const bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
            if (::close(fd) != 0 || !written)
                return;
            std::this_thread::sleep_until(Clock::now() + kReadinessDelay - kStep * (kSteps / 2) + kStep * index);
            answers[index] = renamed(name, folder / newName(index));
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(answers, std::vector<int>(kSteps, 0));
    std::set<std::string> newNames;
    for (int index = 0; index < kSteps; ++index)
        newNames.insert(newName(index));
    waitForTheUploadsToEnd();
    EXPECT_EQ(list(folder), newNames) << lastLines(allLogs(), 40);
    for (int index = 0; index < kSteps; ++index) {
        EXPECT_EQ(statError(folder / oldName(index)), ENOENT) << index;
        EXPECT_TRUE(readFile(folder / newName(index)) == second(index)) << index;
        EXPECT_FALSE(fs::exists(cloud() / "Docs/Sub" / oldName(index))) << index;
    }
    // Every rewrite reaches the cloud under its file's new name.
    const auto allArrived = [&] {
        for (int index = 0; index < kSteps; ++index)
            if (readFile(cloud() / "Docs/Sub" / newName(index)) != second(index))
                return false;
        return true;
    };
    EXPECT_TRUE(eventually(allArrived)) << testing::PrintToString(list(cloud() / "Docs/Sub")) << lastLines(allLogs(), 40);
    for (int index = 0; index < kSteps; ++index)
        EXPECT_TRUE(readFile(cloud() / "Docs/Sub" / newName(index)) == second(index)) << index;
    EXPECT_EQ(list(cloud() / "Docs/Sub"), newNames);
    endDaemon();
}

// Files written in a new folder, removed at the readiness delay's edge (as their uploads start), then
// the folder: each removal and the rmdir answer 0 at once, and nothing of them is left in the mount or
// the cloud. Before, rmdir answered "Directory not empty" for good and the names stayed listed.
class RemovalAtTheReadinessDelay : public UploadPathRecordProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(RemovalAtTheReadinessDelay, LeavesNothingAndTheFolderGoesAtOnce)
{
    const int files = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub/d";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    for (int index = 1; index <= files; ++index)
        ASSERT_TRUE(writeWhole(folder / ("f" + std::to_string(index)), "x\n")) << std::strerror(errno);
    std::this_thread::sleep_until(Clock::now() + kReadinessDelay);  // the user's "sleep 3"
    for (int index = 1; index <= files; ++index)
        EXPECT_EQ(::unlink((folder / ("f" + std::to_string(index))).c_str()), 0) << index << ": " << std::strerror(errno);
    EXPECT_EQ(::rmdir(folder.c_str()), 0) << std::strerror(errno) << testing::PrintToString(list(folder));
    EXPECT_EQ(statError(folder), ENOENT);
    waitForTheUploadsToEnd();
    EXPECT_TRUE(eventually([&] { return !fs::exists(cloud() / "Docs/Sub/d"); })) << testing::PrintToString(list(cloud() / "Docs/Sub/d"));
    EXPECT_EQ(list(mountPath() / "Docs/Sub"), std::set<std::string>{});
    EXPECT_EQ(list(cloud() / "Docs/Sub"), std::set<std::string>{});
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Files, RemovalAtTheReadinessDelay, ::testing::Values(1, 14),
                         [](const auto& info) { return std::to_string(info.param) + "Files"; });

// One file per step: each written, then removed 2 ms later than the one before relative to its close,
// from 120 ms before the readiness delay to its end: the last ones are removed while their upload is
// starting (the versioning policy is starting them as the removal comes). None may end in the cloud or
// stay in the mount, and the folder goes at once.
TEST_F(UploadPathRecordProcessTest, AFileRemovedAsItsUploadStartsNeverEndsInTheCloud)
{
    constexpr int kSteps = 61;
    constexpr auto kStep = 2ms;
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub/sweep";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    std::vector<Clock::time_point> closes;
    for (int index = 0; index < kSteps; ++index) {
        ASSERT_TRUE(writeWhole(folder / ("f" + std::to_string(index)), "x\n")) << std::strerror(errno);
        closes.push_back(Clock::now());
    }
    std::vector<std::thread> removers;
    std::vector<int> answers(kSteps, -1);
    for (int index = 0; index < kSteps; ++index)
        removers.emplace_back([&, index] {
            std::this_thread::sleep_until(closes[index] + kReadinessDelay - kStep * (kSteps - 1) + kStep * index);
            answers[index] = ::unlink((folder / ("f" + std::to_string(index))).c_str()) == 0 ? 0 : errno;
        });
    for (auto& remover : removers)
        remover.join();
    EXPECT_EQ(answers, std::vector<int>(kSteps, 0));
    EXPECT_EQ(list(folder), std::set<std::string>{});
    EXPECT_EQ(::rmdir(folder.c_str()), 0) << std::strerror(errno) << testing::PrintToString(list(folder));
    waitForTheUploadsToEnd();
    EXPECT_TRUE(eventually([&] { return !fs::exists(cloud() / "Docs/Sub/sweep"); }))
        << testing::PrintToString(list(cloud() / "Docs/Sub/sweep")) << lastLines(allLogs(), 40);
    EXPECT_EQ(list(mountPath() / "Docs/Sub"), std::set<std::string>{});
    endDaemon();
}

// git clone of a small repository onto the drive, and rm -rf of the clone at once, a few times (each
// clone a new folder): each answers 0 ("cannot remove '.git/objects/1e': Directory not empty" before),
// and nothing is left.
TEST_F(UploadPathRecordProcessTest, ACloneRemovedAtOnceLeavesNothing)
{
    if (std::system("git --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "git is not installed";
    const fs::path source = m_base / "source";
    fs::create_directories(source);
    const std::string git = "git -c user.name=jo -c user.email=jo@example.com -c init.defaultBranch=main -C '" + source.string() + "' ";
    ASSERT_EQ(std::system((git + "init -q").c_str()), 0);
    for (int commit = 1; commit <= 3; ++commit) {
        std::ofstream(source / ("file" + std::to_string(commit) + ".txt")) << "commit " << commit << "\n";
        ASSERT_EQ(std::system((git + "add -A && " + git + "commit -q -m c" + std::to_string(commit)).c_str()), 0);
    }
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 1; round <= 3; ++round) {
        const fs::path clone = mountPath() / ("Docs/Sub/clone" + std::to_string(round));
        EXPECT_EQ(std::system(("git clone -q '" + source.string() + "' '" + clone.string() + "' 2>&1").c_str()), 0) << round;
        EXPECT_EQ(std::system(("rm -rf '" + clone.string() + "' 2>&1").c_str()), 0) << round;
        EXPECT_EQ(statError(clone), ENOENT) << round;
    }
    EXPECT_TRUE(eventually([&] { return list(cloud() / "Docs/Sub").empty(); }))
        << testing::PrintToString(list(cloud() / "Docs/Sub")) << lastLines(allLogs(), 40);
    EXPECT_EQ(list(mountPath() / "Docs/Sub"), std::set<std::string>{});
    endDaemon();
}

// git rebase -i of five commits in a repository made on the drive, its todo editor taking about 3 s
// (the upload's readiness delay: the rebase's own files go as their uploads start) and squashing the
// second commit into the first; then rm -rf of the repository. Each answers 0 ("error: could not remove
// '.git/rebase-merge'" before, or "Could not apply": a removed file back), the work tree is clean with
// four commits, and nothing is left.
TEST_F(UploadPathRecordProcessTest, AnInteractiveRebaseWithASlowTodoEditorEndsCleanly)
{
    if (std::system("git --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "git is not installed";
    const fs::path editor = m_base / "todo-editor.sh";
    std::ofstream(editor) << "#!/bin/sh\nsleep 3\nsed -i '2s/^pick/squash/' \"$1\"\n";
    fs::permissions(editor, fs::perms::owner_all);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path repository = mountPath() / "Docs/Sub/repo";
    ASSERT_EQ(::mkdir(repository.c_str(), 0755), 0) << std::strerror(errno);
    const std::string git = "git -c user.name=jo -c user.email=jo@example.com -c init.defaultBranch=main -c core.editor=true -C '" +
        repository.string() + "' ";
    ASSERT_EQ(std::system((git + "init -q").c_str()), 0);
    for (int commit = 1; commit <= 5; ++commit) {
        ASSERT_TRUE(writeWhole(repository / ("file" + std::to_string(commit) + ".txt"), "commit " + std::to_string(commit) + "\n"));
        ASSERT_EQ(std::system((git + "add -A && " + git + "commit -q -m c" + std::to_string(commit)).c_str()), 0) << commit;
    }
    EXPECT_EQ(std::system(("GIT_SEQUENCE_EDITOR='" + editor.string() + "' " + git + "rebase -q -i --root >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system((git + "status --porcelain | grep -q . && exit 1; exit 0").c_str()), 0)
        << "the work tree is not clean after the rebase";
    EXPECT_EQ(std::system((git + "rev-list --count HEAD | grep -qx 4").c_str()), 0) << "not four commits";
    EXPECT_EQ(std::system(("rm -rf '" + repository.string() + "' 2>&1").c_str()), 0);
    EXPECT_EQ(statError(repository), ENOENT);
    EXPECT_TRUE(eventually([&] { return list(cloud() / "Docs/Sub").empty(); }))
        << testing::PrintToString(list(cloud() / "Docs/Sub")) << lastLines(allLogs(), 40);
    EXPECT_EQ(list(mountPath() / "Docs/Sub"), std::set<std::string>{});
    endDaemon();
}

// git's writes of .git/HEAD in a clone, by hand: HEAD written through HEAD.lock (made with O_EXCL,
// written, closed and renamed over HEAD) twice, then HEAD.lock made again, closed empty and removed (git
// found HEAD needs no change), all within a few milliseconds while the hand-over of a large file written
// just before is still going on; in three clones. The cloud ends with the bytes the mount shows: it had
// 0 bytes for good (the lock file made last was copied for the upload of the one renamed over HEAD). The
// last lock file's release comes as it is removed, so the kernel hides it first: its notes went with it
// to the hidden name and stayed in the journal for the next start.
TEST_F(UploadPathRecordProcessTest, HeadWrittenThroughALockFileInACloneReachesTheCloud)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string head = "ref: refs/heads/main\n";
    constexpr int kClones = 3;
    constexpr size_t kPack = 96 * 1024 * 1024;  // a large file written just before
    for (int clone = 1; clone <= kClones; ++clone) {
        const fs::path git = mountPath() / ("Docs/Sub/clone" + std::to_string(clone) + "/.git");
        ASSERT_EQ(::mkdir(git.parent_path().c_str(), 0755), 0) << std::strerror(errno);
        ASSERT_EQ(::mkdir(git.c_str(), 0755), 0) << std::strerror(errno);
        ASSERT_TRUE(writeWhole(git / "pack", std::string(kPack, 'p'))) << std::strerror(errno);
        const fs::path lock = git / "HEAD.lock";
        for (const std::string& contents : {head, head, std::string()}) {
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size())) << std::strerror(errno);
            ASSERT_EQ(::close(fd), 0) << std::strerror(errno);
            if (contents.empty())
                ASSERT_EQ(::unlink(lock.c_str()), 0) << std::strerror(errno);
            else
                ASSERT_EQ(renamed(lock, git / "HEAD"), 0);
        }
    }
    for (int clone = 1; clone <= kClones; ++clone) {
        const fs::path git = "Docs/Sub/clone" + std::to_string(clone) + "/.git";
        EXPECT_TRUE(eventually([&] {
            std::error_code code;
            return readFile(cloud() / git / "HEAD") == head && fs::file_size(cloud() / git / "pack", code) == kPack;
        }, 60s)) << clone << ": " << readFile(cloud() / git / "HEAD").size() << " bytes" << lastLines(allLogs(), 40);
    }
    // Every upload the daemon took over has ended, and nothing is left for the next start: also not the
    // notes of the lock files removed while the kernel still held them open (".fuse_hidden" names), whose
    // release came as the kernel hid them.
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }))
        << testing::PrintToString(handOffJournal()) << linesOf(allLogs(), "fuse_hidden");
    for (int clone = 1; clone <= kClones; ++clone) {
        const fs::path git = "Docs/Sub/clone" + std::to_string(clone) + "/.git";
        EXPECT_EQ(readFile(cloud() / git / "HEAD"), head) << clone;
        EXPECT_EQ(readFile(mountPath() / git / "HEAD"), head) << clone;
        EXPECT_EQ(list(cloud() / git), (std::set<std::string>{"HEAD", "pack"})) << clone;
    }
    endDaemon();
}

// A new file removed while the service holds its upload's request (received whole), the service carrying
// the request out only after longer than the client waits for a cancelled request's answer, then its
// folder removed: rmdir answers 0 and nothing of the file or the folder is left in the cloud. Before, the
// answer was cut off 5 s after the removal, the file the service then made stayed, and rmdir answered
// "Directory not empty"; and the removal told the user "The upload was cancelled.".
TEST_F(UploadPathRecordProcessTest, AFolderWhoseFileWasRemovedWhileItsUploadWasHeldGoesOnceTheServiceAnswers)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub/notes5.d";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return fs::is_directory(cloud() / "Docs/Sub/notes5.d"); }));
    fakecloud::Fault held;
    held.method = "POST";
    held.path = "/api/v1/fs-content/Docs/Sub/notes5.d/data0.txt";
    held.hold = true;
    m_cloud->addFault(held);
    ASSERT_TRUE(writeWhole(folder / "data0.txt", save(1))) << std::strerror(errno);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, 20s)) << lastLines(allLogs(), 40);
    ASSERT_EQ(::unlink((folder / "data0.txt").c_str()), 0) << std::strerror(errno);
    // The service stalls past the time the client gives a cancelled request's answer, then carries it out.
    std::this_thread::sleep_until(Clock::now() + URLSessionTask::kAnswerAfterCancelTimeout + 2s);
    m_cloud->clearFaults();
    // Still slow, the service takes a moment to delete the entry the removal asks it to delete.
    fakecloud::Fault slowDelete;
    slowDelete.method = "DELETE";
    slowDelete.path = "/api/v1/fs/Docs/Sub/notes5.d/data0.txt";
    slowDelete.delay = 2s;
    m_cloud->addFault(slowDelete);
    m_cloud->releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return !m_cloud->heldRequests().size(); }));
    EXPECT_EQ(::rmdir(folder.c_str()), 0) << std::strerror(errno) << lastLines(allLogs(), 40);
    EXPECT_EQ(statError(folder), ENOENT);
    waitForTheUploadsToEnd();
    EXPECT_TRUE(eventually([&] { return !fs::exists(cloud() / "Docs/Sub/notes5.d"); }))
        << testing::PrintToString(list(cloud() / "Docs/Sub/notes5.d")) << lastLines(allLogs(), 40);
    EXPECT_EQ(list(cloud() / "Docs/Sub"), std::set<std::string>{});
    // The file was removed on purpose: no failure of its upload is told.
    EXPECT_EQ(allLogs().find("The upload was cancelled."), std::string::npos) << lastLines(allLogs(), 40);
    endDaemon();
}

}  // namespace
