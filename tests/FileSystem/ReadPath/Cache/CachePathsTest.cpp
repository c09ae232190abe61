// Local cache paths made from service texts stay under the cache root, with owner-only modes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/CachePaths.h"

TEST(CachePaths, JoinsOnlyPlainComponents)
{
    const std::filesystem::path root = "/cache/root";
    // The same text as the root with each component appended, whatever the root ends with (paths compare
    // equal across doubled separators; their texts do not).
    for (const std::filesystem::path& base : {root, std::filesystem::path("/cache/root/"), std::filesystem::path("/"),
                                             std::filesystem::path("cache")}) {
        EXPECT_EQ(CachePaths::join(base, "/Docs//a.txt")->native(), (base / "Docs" / "a.txt").native()) << base;
        EXPECT_EQ(CachePaths::join(base, "docs/a.txt:17/")->native(), (base / "docs" / "a.txt:17").native()) << base;
    }
    for (const std::string& refused : std::vector<std::string>{"/../etc/passwd", "/Docs/./x", "/Docs/..", "", "/", std::string("/a\0b", 4)})
        EXPECT_FALSE(CachePaths::join(root, refused)) << refused;
    EXPECT_TRUE(CachePaths::isUnder(root, root / "a" / "b"));
    EXPECT_FALSE(CachePaths::isUnder(root, "/cache/rootx/a"));
    EXPECT_FALSE(CachePaths::isUnder(root, root / ".." / "other"));
}

TEST(CachePaths, CreatesOwnerOnlyFoldersAndFilesAndRefusesTheOutside)
{
    auto root = std::filesystem::temp_directory_path() / ("orvane-cachepaths-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    ASSERT_TRUE(CachePaths::ensureFolder(root, root / "a" / "b"));
    ASSERT_TRUE(CachePaths::writeFile(root, root / "a" / "b" / "f", "data"));
    struct stat folder {}, file {};
    ASSERT_EQ(::stat((root / "a" / "b").c_str(), &folder), 0);
    ASSERT_EQ(::stat((root / "a" / "b" / "f").c_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    // A file standing where a folder must be is replaced by the folder.
    ASSERT_TRUE(CachePaths::ensureFolder(root, root / "a" / "b" / "f" / "g"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b" / "f" / "g"));
    EXPECT_FALSE(CachePaths::ensureFolder(root, root.parent_path() / "elsewhere"));
    EXPECT_FALSE(CachePaths::writeFile(root, root / ".." / "escape", "x"));
    EXPECT_FALSE(CachePaths::remove(root, root));
    EXPECT_FALSE(CachePaths::remove(root, root.parent_path()));
    EXPECT_TRUE(CachePaths::remove(root, root / "a"));
    EXPECT_FALSE(std::filesystem::exists(root / "a"));
    std::filesystem::remove_all(root);
}
