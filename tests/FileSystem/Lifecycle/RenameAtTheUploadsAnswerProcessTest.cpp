// A file renamed just as the answer to its upload comes, through the real daemon's mount over the fake
// cloud with the shipped readiness delay: the service has carried the upload out under the old name and
// holds its answer; the file is renamed while the answer is held, or as the service lets it go, one file
// of each round a few milliseconds later than the one before (the daemon handling the answer before the
// rename, during it, or after it). Whatever the order, the cloud and the mount end with the new names
// only, each holding the file's last save, and no old name comes back.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;
using Clock = std::chrono::steady_clock;

// 200 KB whose bytes depend on `seed` (one request each: no chunks).
std::string save(int seed)
{
    std::string contents(200 * 1024, '\0');
    for (size_t index = 0; index < contents.size(); ++index)
        contents[index] = static_cast<char>((index * 131 + static_cast<size_t>(seed) * 17) % 251);
    return contents;
}

// When a file is renamed: while the service holds its upload's answer (none), or this long after the
// service let the answer go.
using RenameAt = std::optional<std::chrono::milliseconds>;

// A round is as many files as run at once (the engine's four); each of its files has its own moment.
const std::vector<std::vector<RenameAt>> kRounds = {
    {std::nullopt, 0ms, 1ms, 2ms},
    {3ms, 4ms, 6ms, 8ms},
    {10ms, 13ms, 16ms, 20ms},
    {25ms, 30ms, 40ms, 60ms},
};

enum class Kind {
    newFile,        // its first upload: the cloud had nothing of it before
    cloudFileEdit,  // a file the cloud holds, saved again: the upload replaces its entry
};

struct AnswerCase {
    const char* label;
    Kind kind;
    friend void PrintTo(const AnswerCase& test, std::ostream* out) { *out << test.label; }
};

class RenameAtTheUploadsAnswerProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<AnswerCase> {
protected:
    fs::path cloud() const { return m_base / "cloud"; }

    // Each file of a round in a folder of its own: renames in one folder wait for each other.
    static std::string oldName(size_t round, size_t slot)
    {
        return "s" + std::to_string(slot) + "/r" + std::to_string(round) + ".bin";
    }
    static std::string newName(size_t round, size_t slot)
    {
        return "s" + std::to_string(slot) + "/r" + std::to_string(round) + "-renamed.bin";
    }
    static int seedOf(size_t round, size_t slot, int save) { return static_cast<int>(round * 40 + slot * 4) + save; }

    static int renamed(const fs::path& from, const fs::path& to)
    {
        errno = 0;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    void waitForTheUploadsToEnd()
    {
        EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); })) << testing::PrintToString(handOffJournal())
                                                                         << lastLines(allLogs(), 40);
    }
};

TEST_P(RenameAtTheUploadsAnswerProcessTest, OnlyTheNewNameHoldsTheLastSave)
{
    const auto& test = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Sub";
    const fs::path cloudFolder = cloud() / "Docs/Sub";
    const size_t slots = kRounds.front().size();
    for (size_t slot = 0; slot < slots; ++slot) {
        const auto name = "s" + std::to_string(slot);
        ASSERT_EQ(::mkdir((folder / name).c_str(), 0755), 0) << std::strerror(errno);
        ASSERT_TRUE(eventually([&] { return fs::is_directory(cloudFolder / name); })) << name;
    }
    const auto listAll = [&](const fs::path& root) {
        std::set<std::string> names;
        for (size_t slot = 0; slot < slots; ++slot)
            for (const auto& name : list(root / ("s" + std::to_string(slot))))
                names.insert("s" + std::to_string(slot) + "/" + name);
        return names;
    };
    std::set<std::string> newNames;
    std::map<std::string, std::string> last;  // new name -> the bytes it must hold
    for (size_t round = 0; round < kRounds.size(); ++round) {
        const auto& moments = kRounds[round];
        if (test.kind == Kind::cloudFileEdit) {
            for (size_t slot = 0; slot < moments.size(); ++slot)
                ASSERT_TRUE(writeWhole(folder / oldName(round, slot), save(seedOf(round, slot, 1)))) << std::strerror(errno);
            for (size_t slot = 0; slot < moments.size(); ++slot)
                ASSERT_TRUE(eventually([&] { return readFile(cloudFolder / oldName(round, slot)) == save(seedOf(round, slot, 1)); }))
                    << oldName(round, slot) << lastLines(allLogs(), 40);
            waitForTheUploadsToEnd();
        }
        // Carried out under the old names, their answers held.
        for (size_t slot = 0; slot < moments.size(); ++slot) {
            fakecloud::Fault held;
            held.method = "POST";
            held.path = "/api/v1/fs-content/Docs/Sub/" + oldName(round, slot);
            held.holdAnswer = true;
            held.times = 1;
            m_cloud->addFault(held);
        }
        for (size_t slot = 0; slot < moments.size(); ++slot)
            ASSERT_TRUE(writeWhole(folder / oldName(round, slot), save(seedOf(round, slot, 2)))) << std::strerror(errno);
        ASSERT_TRUE(m_cloud->waitForHeldRequests(moments.size(), kWait)) << m_cloud->heldRequests().size() << lastLines(allLogs(), 40);
        for (size_t slot = 0; slot < moments.size(); ++slot)
            ASSERT_TRUE(readFile(cloudFolder / oldName(round, slot)) == save(seedOf(round, slot, 2)))
                << oldName(round, slot) << ": " << readFile(cloudFolder / oldName(round, slot)).size() << " bytes, held "
                << [&] {
                       std::string paths;
                       for (const auto& request : m_cloud->heldRequests())
                           paths += request.method + " " + request.path + "; ";
                       return paths;
                   }();
        m_cloud->clearFaults();
        std::vector<int> answers(moments.size(), -1);
        for (size_t slot = 0; slot < moments.size(); ++slot)
            if (!moments[slot])
                answers[slot] = renamed(folder / oldName(round, slot), folder / newName(round, slot));
        m_cloud->releaseHeldRequests();
        const auto released = Clock::now();
        std::vector<std::thread> renamers;
        for (size_t slot = 0; slot < moments.size(); ++slot)
            if (moments[slot])
                renamers.emplace_back([&, slot] {
                    std::this_thread::sleep_until(released + *moments[slot]);
                    answers[slot] = renamed(folder / oldName(round, slot), folder / newName(round, slot));
                });
        for (auto& renamer : renamers)
            renamer.join();
        EXPECT_EQ(answers, std::vector<int>(moments.size(), 0)) << round;
        waitForTheUploadsToEnd();
        for (size_t slot = 0; slot < moments.size(); ++slot) {
            newNames.insert(newName(round, slot));
            last[newName(round, slot)] = save(seedOf(round, slot, 2));
        }
    }
    const auto allInTheCloud = [&] {
        if (listAll(cloudFolder) != newNames)
            return false;
        for (const auto& [name, bytes] : last)
            if (readFile(cloudFolder / name) != bytes)
                return false;
        return true;
    };
    EXPECT_TRUE(eventually(allInTheCloud)) << testing::PrintToString(listAll(cloudFolder)) << lastLines(allLogs(), 60);
    waitForTheUploadsToEnd();
    EXPECT_EQ(listAll(cloudFolder), newNames);
    EXPECT_EQ(listAll(folder), newNames) << lastLines(allLogs(), 60);
    for (size_t round = 0; round < kRounds.size(); ++round)
        for (size_t slot = 0; slot < kRounds[round].size(); ++slot) {
            const auto name = newName(round, slot);
            EXPECT_TRUE(readFile(cloudFolder / name) == last[name]) << name << ": " << readFile(cloudFolder / name).size() << " bytes";
            EXPECT_TRUE(readFile(folder / name) == last[name]) << name << ": " << readFile(folder / name).size() << " bytes";
            EXPECT_EQ(statError(folder / oldName(round, slot)), ENOENT) << oldName(round, slot);
        }
    // Every upload reached the cloud: none was told to the user as failed (a resend refused, skipped).
    EXPECT_EQ(allLogs().find("Unable to upload."), std::string::npos) << lastLines(linesOf(allLogs(), "Upload notification"), 10);
    // The daemon's stored view, read again at the next start, agrees.
    endDaemon();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(listAll(folder), newNames);
    for (const auto& [name, bytes] : last)
        EXPECT_TRUE(readFile(folder / name) == bytes) << name;
    EXPECT_EQ(listAll(cloudFolder), newNames);
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenameAtTheUploadsAnswerProcessTest,
                         ::testing::Values(AnswerCase{"NewFile", Kind::newFile}, AnswerCase{"CloudFileEdit", Kind::cloudFileEdit}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
