// The lock-status questions a walk of a folder sends, through a real mount of the daemon over the fake
// cloud: reading every file of a folder the drive has just written (a clone, then `git status`) asks the
// cloud for the folder's locks, not for each file's.
#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class LockQueriesProcessTest : public DaemonProcessFixture {
protected:
    // The lock-status questions the cloud received: a file's (its lock information, with the co-editing
    // field) and a folder's.
    std::vector<std::string> lockQuestions() const
    {
        std::vector<std::string> questions;
        for (const auto& request : requestsTo("POST", "/rest/public/1.0/fsi"))
            if (request.body.find("COLLABORATION") != std::string::npos)
                questions.push_back("file " + request.body);
        for (const auto& request : requestsTo("GET", "/rest/public/v1/fsc/locks"))
            questions.push_back("folder " + request.target);
        return questions;
    }
};

}  // namespace

TEST_F(LockQueriesProcessTest, ReadingEveryFileOfAFolderAsksForTheFoldersLocksNotForEachFile)
{
    constexpr int kFiles = 50;
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = mountPath() / "Docs/Clone";
    ASSERT_TRUE(fs::create_directory(folder));
    for (int index = 0; index < kFiles; ++index)
        std::ofstream(folder / ("file-" + std::to_string(index) + ".txt"), std::ios::binary) << "contents " << index;
    ASSERT_TRUE(eventually([&] {
        for (int index = 0; index < kFiles; ++index)
            if (!fs::exists(m_base / "cloud/Docs/Clone" / ("file-" + std::to_string(index) + ".txt")))
                return false;
        return handOffJournal().empty();
    })) << lastLines(allLogs(), 40);
    m_cloud->clearRequests();

    for (int index = 0; index < kFiles; ++index) {
        const std::string name = "file-" + std::to_string(index) + ".txt";
        ASSERT_EQ(readFile(folder / name), "contents " + std::to_string(index)) << name;
    }
    const auto questions = lockQuestions();
    // The first file's own question and its folder's; a second of each when the folder's answer came
    // after the next file's open.
    EXPECT_LE(questions.size(), 4u) << questions.size() << " lock questions for " << kFiles << " files, the first: "
                                    << (questions.empty() ? "" : questions.front());
    endDaemon();
}
