#include "Platform/FileSystem/RemoveTree.h"

#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream(path) << contents;
}

}  // namespace

// A folder whose entries another thread removes at the same moment (an upload's spare chunk files
// deleted while its version folder goes) is still removed whole; a missing path is no error and a
// folder that cannot be emptied reports why.
TEST(RemoveTree, RemovesAFolderOthersEmptyAtTheSameTime)
{
    TemporaryFolder root;
    constexpr int kRounds = 200;
    constexpr int kFiles = 16;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path folder = root.path() / "version";
        fs::create_directories(folder / "sub");
        writeFile(folder / "sub" / "kept", "k");
        for (int index = 0; index < kFiles; ++index)
            writeFile(folder / ("chunk-" + std::to_string(index)), "c");
        std::thread other([&] {
            for (int index = kFiles - 1; index >= 0; --index)
                (void)::unlink((folder / ("chunk-" + std::to_string(index))).c_str());
        });
        const auto error = removeTree(folder);
        other.join();
        ASSERT_FALSE(error) << "round " << round << ": " << error.message();
        ASSERT_FALSE(fs::exists(folder)) << "round " << round;
    }
    EXPECT_FALSE(removeTree(root.path() / "missing"));

    if (::geteuid() == 0)
        return;  // root removes whatever the modes say
    fs::create_directories(root.path() / "locked" / "inner");
    writeFile(root.path() / "locked" / "inner" / "file", "f");
    fs::permissions(root.path() / "locked" / "inner", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(removeTree(root.path() / "locked"), std::errc::permission_denied);
    fs::permissions(root.path() / "locked" / "inner", fs::perms::owner_all);
}
