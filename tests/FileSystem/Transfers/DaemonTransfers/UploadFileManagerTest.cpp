// The version copy the upload engine makes of a written file, through the daemon's file manager: a file of
// its own with the source's bytes and mode, which replaces an earlier copy and which later writes to the
// source do not reach (the upload sends what was closed, whatever the user writes next); and what it reads of
// the file it uploads.
#include <sys/stat.h>

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfersAdapters.h"
#include "tests/support/FileBlocks.h"
#include "tests/support/TemporaryFolder.h"
#include "Upload/FileAttributes.h"

namespace {

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(UploadFileManager, AVersionCopyIsAFileOfItsOwn)
{
    TemporaryFolder folder("orvane-version-copy");
    const auto source = folder.path() / "report.bin";
    const auto version = folder.path() / "version.bin";
    // Larger than one step of any copy loop, and not a whole number of pages.
    std::string bytes(9 * 1024 * 1024 + 123, '\0');
    std::mt19937 random(7);
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    std::ofstream(version, std::ios::binary) << "an earlier, longer copy of another version of the file";

    DaemonUploadFileManager manager;
    ASSERT_TRUE(manager.copyItem(source.string(), version.string()));
    EXPECT_EQ(contentsOf(version), bytes);
    EXPECT_EQ(modeOf(version), 0640u);
    EXPECT_TRUE(holdsOnlyItsBytes(version));

    // Written in place after the copy: the copy keeps what was there.
    {
        std::fstream change(source, std::ios::binary | std::ios::in | std::ios::out);
        change.seekp(4096);
        change << "changed after the copy";
    }
    EXPECT_EQ(contentsOf(version), bytes);

    // An empty file copies as an empty file; a missing one is an error and leaves no file.
    const auto empty = folder.path() / "empty.txt";
    std::ofstream(empty).close();
    ASSERT_TRUE(manager.copyItem(empty.string(), (folder.path() / "empty-version.txt").string()));
    EXPECT_EQ(contentsOf(folder.path() / "empty-version.txt"), "");
    EXPECT_FALSE(manager.copyItem((folder.path() / "missing.txt").string(), (folder.path() / "missing-version.txt").string()));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing-version.txt"));
}

// The folder of a version: made with the folders above it when they are missing, private to the user, an
// existing folder is no failure, and a file where a folder should be is one.
TEST(UploadFileManager, AVersionFolderIsMadeWithItsParentsOnlyWhereNoFolderIs)
{
    TemporaryFolder folder("orvane-version-folder");
    DaemonUploadFileManager manager;
    const auto nested = folder.path() / "UploadCache" / "Docs" / "E1";
    ASSERT_TRUE(manager.createDirectory(nested.string()));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(modeOf(folder.path() / "UploadCache"), 0700u);
    EXPECT_EQ(modeOf(nested), 0700u);

    const auto sibling = folder.path() / "UploadCache" / "Docs" / "E2";  // its parent is there
    ASSERT_TRUE(manager.createDirectory(sibling.string()));
    EXPECT_EQ(modeOf(sibling), 0700u);
    EXPECT_TRUE(manager.createDirectory(sibling.string())) << "an existing folder";

    std::ofstream(folder.path() / "UploadCache" / "file").close();
    EXPECT_FALSE(manager.createDirectory((folder.path() / "UploadCache" / "file").string()));
    EXPECT_FALSE(manager.createDirectory((folder.path() / "UploadCache" / "file" / "E3").string()));
    EXPECT_FALSE(manager.createDirectory(""));
}

// What the engine reads of the file it uploads: the size and the date of the file (through a link, of the
// file it names), a folder as a folder of no size, and an error for a missing item or one with no size.
TEST(UploadFileManager, AnItemsAttributesAreItsSizeTypeAndDate)
{
    TemporaryFolder folder("orvane-upload-attributes");
    const auto file = folder.path() / "report.bin";
    std::ofstream(file, std::ios::binary) << std::string(12345, 'x');
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000) + std::chrono::nanoseconds(123456789));
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::from_sys(date));
    std::filesystem::create_symlink(file, folder.path() / "link.bin");
    std::filesystem::create_directory(folder.path() / "Docs");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);

    DaemonUploadFileManager manager;
    struct Case {
        std::string name;
        std::optional<std::uint64_t> size;  // none: an error
        std::string type;
    };
    const Case cases[] = {
        {"report.bin", 12345, upload::kFileTypeRegular},
        {"link.bin", 12345, upload::kFileTypeRegular},
        {"Docs", 0, upload::kFileTypeDirectory},
        {"missing.bin", std::nullopt, ""},
        {"pipe", std::nullopt, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto attributes = manager.attributesOfItem((folder.path() / test.name).string());
        if (!test.size) {
            EXPECT_FALSE(attributes);
            continue;
        }
        ASSERT_TRUE(attributes) << attributes.error().message;
        EXPECT_EQ(attributes->fileSize, test.size);
        EXPECT_EQ(attributes->fileType, std::optional<std::string>(test.type));
        if (test.type == upload::kFileTypeRegular) {
            EXPECT_EQ(attributes->modificationDate, std::optional<std::chrono::system_clock::time_point>(date));
            EXPECT_EQ(attributes->creationDate, std::optional<std::chrono::system_clock::time_point>(date));
        }
    }
}
