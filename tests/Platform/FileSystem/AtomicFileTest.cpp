/*
 * Exercises writeFileAtomically and readWholeFile against a real file system. The fixture gives
 * each test its own new folder and removes it afterwards, so a count of the folder's entries shows
 * whether a temporary file stayed behind. Successful writes are read back or checked for their
 * mode, and failed ones are checked for the error they carry.
 */
#include "Platform/FileSystem/AtomicFile.h"

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Platform/FileSystem/PosixError.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "atomicfile.XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
        // call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Counts direct entries only: in the blocked-folder test, blocked/inside adds nothing and the
    // result is 1.
    size_t entryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_folder), {})); }

    fs::path m_folder;
};

}  // namespace

TEST_F(AtomicFileTest, ReplacesContentsWithOwnerOnlyPermissionsAndLeavesNoTemporaryFile)
{
    auto path = m_folder / "settings.json";
    ASSERT_TRUE(writeFileAtomically(path, "first version, longer than the second"));
    // The shorter text goes second so that leftover bytes of the first would show in the
    // comparison.
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    EXPECT_EQ(readWholeFile(path).value(), "second");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFileTest, KeepsTheGivenModeWhateverTheUmask)
{
    // Under this umask a mode merely passed at creation would end as 0600 (0644 & ~0077). The
    // umask belongs to the whole process, so it is restored before the first ASSERT, which could
    // return early.
    mode_t previous = ::umask(0077);
    auto status = writeFileAtomically(m_folder / "shared", "x", 0644);
    ::umask(previous);
    ASSERT_TRUE(status);
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / "shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AtomicFileTest, WritesBinaryAndEmptyContents)
{
    // The explicit length keeps the bytes after the embedded NUL; without it the string would be
    // just "a".
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(writeFileAtomically(m_folder / "bin", binary));
    EXPECT_EQ(readWholeFile(m_folder / "bin").value(), binary);
    ASSERT_TRUE(writeFileAtomically(m_folder / "empty", ""));
    EXPECT_EQ(readWholeFile(m_folder / "empty").value(), "");
}

TEST_F(AtomicFileTest, FailureLeavesTheDestinationAsItWas)
{
    // A folder in the way: the rename fails, the folder and its contents stay, the temporary file goes.
    auto blocked = m_folder / "blocked";
    fs::create_directory(blocked);
    // The unnamed stream closes at the end of the statement, so "kept" is on disk before the write
    // is tried.
    std::ofstream(blocked / "inside") << "kept";
    auto status = writeFileAtomically(blocked, "new");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(status.error().userInfo["operation"], "rename");
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_EQ(readWholeFile(blocked / "inside").value(), "kept");
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFileTest, MissingFolderIsAnError)
{
    auto status = writeFileAtomically(m_folder / "missing" / "file", "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, ENOENT);
    auto read = readWholeFile(m_folder / "missing" / "file");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ENOENT);
}
