// A file removed on the drive is deleted in the cloud by the batched deletes a moment later; a folder
// move in between must not let it escape that delete, through the real daemon's mount over the fake cloud.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "Common/Unicode/Unicode.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

class RemoveThenMoveProcessTest : public DaemonProcessFixture {
protected:
    // Whether the drive's storage holds the file as the cloud's (with the entry id its upload's answer
    // gave): only then is its removal a delete in the cloud. A removal before the answer is handled is
    // another case, the upload's.
    bool storedAsTheClouds(const std::string& cloudPath) const
    {
        auto database = SQLiteDatabase::open(metadataDatabase().string(), 0x1 /* read-only */);
        if (!database)
            return false;
        auto statement = (*database)->prepare("SELECT ItemID FROM FileSystemItems WHERE LowercasedPath = '" +
                                              Unicode::lowercased(cloudPath) + "'");
        if (!statement)
            return false;
        auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
        return rows && !rows->empty() && !rows->front().empty();
    }
};

struct FolderMove {
    const char* label;
    const char* destination;  // relative to Docs
};

// The user's case: `rm Sub/one.txt; mv Sub Moved` answered 0 both, but the cloud still held Moved/one.txt
// (the delete, sent after the move, named the old path), so the removed file came back in the mount at the
// next listing and at every restart. The removal is in the cloud before the folder goes anywhere, whether it
// is renamed in place or moved into another folder.
TEST_F(RemoveThenMoveProcessTest, AFileRemovedJustBeforeItsFolderMovesIsGoneFromTheCloud)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_EQ(::mkdir((docs / "Other").c_str(), 0755), 0) << std::strerror(errno);
    const std::vector<FolderMove> moves = {{"a rename in place", "Moved"}, {"a move into another folder", "Other/Inside"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.label);
        const std::string folder = std::string("Tree-") + (move.destination[0] == 'M' ? "1" : "2");
        ASSERT_EQ(::mkdir((docs / folder).c_str(), 0755), 0) << std::strerror(errno);
        ASSERT_TRUE(writeWhole(docs / folder / "one.txt", "the first")) << std::strerror(errno);
        ASSERT_TRUE(writeWhole(docs / folder / "two.txt", "the second")) << std::strerror(errno);
        const fs::path cloud = m_base / "cloud/Docs";
        ASSERT_TRUE(eventually([&] {
            return readFile(cloud / folder / "one.txt") == "the first" && readFile(cloud / folder / "two.txt") == "the second" &&
                   handOffJournal().empty() && storedAsTheClouds("/Docs/" + folder + "/one.txt");
        })) << lastLines(allLogs(), 30);
        // The removal and the move a user makes one after the other, well within the deletes' batching.
        ASSERT_EQ(::unlink((docs / folder / "one.txt").c_str()), 0) << std::strerror(errno);
        ASSERT_EQ(::rename((docs / folder).c_str(), (docs / move.destination).c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(list(docs / move.destination), std::set<std::string>{"two.txt"});
        EXPECT_TRUE(eventually([&] { return fs::exists(cloud / move.destination / "two.txt") && !fs::exists(cloud / folder); }))
            << lastLines(allLogs(), 30);
        // The batched delete has run once the cloud was asked to delete anything under either name.
        EXPECT_TRUE(eventually([&] {
            for (const auto& request : m_cloud->requests())
                if (request.method == "DELETE" && request.path.find("one.txt") != std::string::npos)
                    return true;
            return !fs::exists(cloud / move.destination / "one.txt");
        })) << lastLines(allLogs(), 30);
        EXPECT_FALSE(fs::exists(cloud / move.destination / "one.txt"));
        EXPECT_EQ(readFile(cloud / move.destination / "two.txt"), "the second");
    }
    // Nothing removed comes back after a restart either.
    endDaemon();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& move : moves) {
        SCOPED_TRACE(move.label);
        EXPECT_EQ(list(docs / move.destination), std::set<std::string>{"two.txt"});
        EXPECT_EQ(readFile(docs / move.destination / "two.txt"), "the second");
    }
    endDaemon();
}

}  // namespace
