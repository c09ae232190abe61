// The locked read-change-write of a shared file: processes that change it at once lose nothing, the file
// and its lock file are 0600 whatever the umask, and a change that fails leaves the file alone.
#include "Platform/FileSystem/LockedFileStore.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/ChildProcesses.h"

namespace fs = std::filesystem;

namespace {

class LockedFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lockedstore.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Fixes a known umask, under which an ordinary file created with 0666 would get 0644, and
        // keeps the caller's value for TearDown to put back.
        m_umask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        fs::remove_all(m_folder);
    }
    // Returns 0 when stat fails, so a file that doesn't exist fails a comparison with 0600 instead
    // of passing unnoticed.
    static mode_t modeOf(const fs::path& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    fs::path m_folder;
    mode_t m_umask = 0;
};

// Adds one to the decimal number in the file, counting an absent file as 0, so the first call
// stores "1". The new value depends on the one read, so two processes that both read 5 and both
// wrote 6 would lose a change.
Status increment(const fs::path& path)
{
    return updateStoreFile(path, [](const std::optional<std::string>& current) -> Expected<std::optional<std::string>> {
        int value = current ? std::stoi(*current) : 0;
        return std::optional<std::string>(std::to_string(value + 1));
    });
}

TEST_F(LockedFileStoreTest, ProcessesChangingTheFileAtOnceLoseNoChange)
{
    auto path = m_folder / "counter";
    constexpr int kChildren = 4, kIncrements = 150;
    // Each child stops with 1 at its first failed increment. With none lost, the total is 4 * 150
    // = 600.
    ASSERT_TRUE(runInChildProcesses(kChildren, [&](int) {
        for (int i = 0; i < kIncrements; ++i)
            if (!increment(path))
                return 1;
        return 0;
    }));
    EXPECT_EQ(readStoreFile(path).value(), std::optional<std::string>(std::to_string(kChildren * kIncrements)));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(lockPathForStore(path)), 0600u);
    // Only the file and its lock file: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), {}), 2);
}

TEST_F(LockedFileStoreTest, FailedOrEmptyChangeLeavesTheFileAlone)
{
    auto path = m_folder / "store";
    ASSERT_TRUE(increment(path));
    // The callback's own error must come back to the caller, hence the check for code 7 below.
    auto failed = updateStoreFile(path, [](const std::optional<std::string>&) -> Expected<std::optional<std::string>> {
        return makeUnexpected(Error::make("test", 7, "refused"));
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, 7);
    // An empty optional inside a successful result means there is nothing to write: the call
    // succeeds and the file still holds "1".
    ASSERT_TRUE(updateStoreFile(path, [](const std::optional<std::string>&) -> Expected<std::optional<std::string>> {
        return std::optional<std::string>();
    }));
    EXPECT_EQ(readStoreFile(path).value(), std::optional<std::string>("1"));
    // The callback would supply a value, so the failure comes from the path: the parent folder is
    // not created on demand.
    EXPECT_FALSE(updateStoreFile(m_folder / "missing-folder" / "store", [](const std::optional<std::string>&) {
        return Expected<std::optional<std::string>>(std::optional<std::string>("x"));
    }));
}

}  // namespace
