#include "Common/CloudPath/CloudPath.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* path;
    std::vector<std::string> components;
    const char* parent;
    const char* lastComponent;
};

struct JoinCase {
    const char* folder;
    const char* name;
    const char* joined;
};

}  // namespace

// One table for every shape of path taken apart: the root, the empty path, a name without a slash (a
// relative path, whose parent stays relative), trailing and doubled slashes, and names with blanks and
// letters outside ASCII.
TEST(CloudPath, SplitsEveryShapeOfPathTheSameWay)
{
    const SplitCase cases[] = {
        {"/", {}, "/", "/"},
        {"//", {}, "/", "/"},
        {"", {}, "", ""},
        {"a", {"a"}, "", "a"},
        {"a/", {"a"}, "", "a"},
        {"/a", {"a"}, "/", "a"},
        {"/a/", {"a"}, "/", "a"},
        {"//a", {"a"}, "/", "a"},
        {"/a/b", {"a", "b"}, "/a", "b"},
        {"/a/b/", {"a", "b"}, "/a", "b"},
        {"/a//b", {"a", "b"}, "/a", "b"},
        {"a/b", {"a", "b"}, "a", "b"},
        {"a//b/", {"a", "b"}, "a", "b"},
        {"/Shared/Docs/a.txt", {"Shared", "Docs", "a.txt"}, "/Shared/Docs", "a.txt"},
        {"/Résumé 2024/ä b.pdf", {"Résumé 2024", "ä b.pdf"}, "/Résumé 2024", "ä b.pdf"},
        {"/ leading and trailing /x ", {" leading and trailing ", "x "}, "/ leading and trailing ", "x "},
        {"/.hidden/..", {".hidden", ".."}, "/.hidden", ".."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CloudPath::components(c.path), c.components);
        EXPECT_EQ(CloudPath::depth(c.path), c.components.size());
        auto fromRoot = c.components;
        if (c.path[0] == '/')
            fromRoot.insert(fromRoot.begin(), "/");
        EXPECT_EQ(CloudPath::componentsFromRoot(c.path), fromRoot);
        EXPECT_EQ(CloudPath::isRoot(c.path), c.components.empty());
        EXPECT_EQ(CloudPath::parent(c.path), c.parent);
        EXPECT_EQ(CloudPath::lastComponent(c.path), c.lastComponent);
        // Going up then down again names the item, wherever it has a name.
        if (!c.components.empty()) {
            EXPECT_EQ(CloudPath::components(CloudPath::join(CloudPath::parent(c.path), c.lastComponent)), c.components);
        }
        // The walk up to the top ends, at "/" for an absolute path and at "" for a relative one.
        std::string walked = c.path;
        for (std::size_t step = 0; step <= c.components.size(); ++step)
            walked = CloudPath::parent(walked);
        EXPECT_EQ(walked, c.path[0] == '/' ? "/" : "");
    }
}

TEST(CloudPath, JoinsWithOneSlashWhateverEitherSideBrings)
{
    const JoinCase cases[] = {
        {"/Shared", "a.txt", "/Shared/a.txt"},
        {"/Shared/", "a.txt", "/Shared/a.txt"},
        {"/Shared//", "//a.txt", "/Shared/a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"/", "/a.txt", "/a.txt"},
        {"//", "a.txt", "/a.txt"},
        {"Shared", "a b/ü.txt", "Shared/a b/ü.txt"},
        {"", "a.txt", "a.txt"},
        {"", "/a.txt", "/a.txt"},
        {"", "", ""},
        {"/Shared/", "", "/Shared"},
        {"/Shared", "/", "/Shared"},
        {"/", "", "/"},
        {"/", "/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudPath::join(c.folder, c.name), c.joined) << '"' << c.folder << "\" + \"" << c.name << '"';
}

TEST(CloudPath, AddsALeadingSlashOnlyWhereThereIsNone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "/"}, {"/", "/"}, {"a", "/a"}, {"a/b/", "/a/b/"}, {"/a", "/a"}, {"//a", "//a"}, {"./a", "/./a"},
    };
    for (const auto& [path, absolute] : cases)
        EXPECT_EQ(CloudPath::withLeadingSlash(path), absolute) << path;
}

TEST(CloudPath, ChecksPlainComponents)
{
    const std::pair<std::string, bool> names[] = {
        {"a.txt", true}, {".hidden", true}, {"...", true},  {"a b", true}, {"", false},
        {".", false},    {"..", false},     {"a/b", false}, {"/", false},  {std::string("a\0b", 3), false},
    };
    for (const auto& [name, plain] : names)
        EXPECT_EQ(CloudPath::isPlainComponent(name), plain) << name;
}

TEST(CloudPath, TellsWhetherAPathLiesInAFolderByWholeComponents)
{
    struct Case {
        const char* path;
        const char* folder;
        bool within;
    };
    const Case cases[] = {
        {"/a/b", "/a", true},   {"/a/b", "/a/", true},  {"/a//b/", "/a/b", true}, {"/a/b", "/", true},
        {"/a", "/a", true},     {"/ab", "/a", false},   {"/a", "/a/b", false},    {"/b/a", "/a", false},
        {"/a/b", "a", false},   {"a/b", "a", true},     {"a/b", "/a", false},     {"/a", "", true},
        {"", "/", false},
    };
    const auto equal = [](const std::string& a, const std::string& b) { return a == b; };
    for (const auto& c : cases)
        EXPECT_EQ(CloudPath::isWithin(c.path, c.folder, equal), c.within) << c.path << " in " << c.folder;
    // The comparison is the caller's: here one that ignores letter case.
    const auto ignoringCase = [](const std::string& a, const std::string& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return std::tolower(x) == std::tolower(y); });
    };
    EXPECT_TRUE(CloudPath::isWithin("/Team/Plans/x", "/team/plans", ignoringCase));
    EXPECT_FALSE(CloudPath::isWithin("/Team/Plans/x", "/team/plans", equal));
}

// The platform's split keeps a folder's trailing slash as a last "/" component; rebuilding leaves every
// "/" component but a leading one out, so a split path rebuilt loses only its doubled and trailing slashes.
TEST(CloudPath, SplitsLikeThePlatformAndRebuildsFromComponents)
{
    struct Case {
        const char* path;
        std::vector<std::string> components;
        const char* rebuilt;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"/", {"/"}, "/"},
        {"//", {"/"}, "/"},
        {"a", {"a"}, "a"},
        {"a/", {"a", "/"}, "a"},
        {"a//", {"a", "/"}, "a"},
        {"/a//b", {"/", "a", "b"}, "/a/b"},
        {"/a//b/", {"/", "a", "b", "/"}, "/a/b"},
        {"/a/b/", {"/", "a", "b", "/"}, "/a/b"},
        {"docs/a", {"docs", "a"}, "docs/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CloudPath::platformComponents(c.path), c.components);
        EXPECT_EQ(CloudPath::withComponents(c.components), c.rebuilt);
    }
    // Without its last component: the parent of the tree's walk.
    EXPECT_EQ(CloudPath::withComponents({"/", "a"}), "/a");
    EXPECT_EQ(CloudPath::withComponents({"/"}), "/");
    EXPECT_EQ(CloudPath::withComponents({"a", "", "b"}), "a/b");
}

TEST(CloudPath, RemovesEveryTrailingSlashButTheRoot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"/", "/"}, {"//", "/"}, {"a", "a"}, {"a/", "a"}, {"/a", "/a"}, {"/a/", "/a"}, {"/a//", "/a"},
        {"/a//b///", "/a//b"},
    };
    for (const auto& [path, trimmed] : cases)
        EXPECT_EQ(CloudPath::withoutTrailingSlashes(path), trimmed) << path;
}

// A prefix by named components alone, whether either side begins with "/" (the foundation's prefix test),
// against isWithin, where an absolute path never lies in a relative folder.
TEST(CloudPath, TellsWhetherAPathBeginsWithAnotherByNamedComponents)
{
    struct Case {
        const char* path;
        const char* prefix;
        bool begins;
        bool within;
    };
    const Case cases[] = {
        {"/Private/a/b", "Private", true, false},
        {"/Private/a/b", "/Private/", true, true},
        {"/a/b", "/a/b", true, true},
        {"/a/bc", "/a/b", false, false},
        {"/a", "/a/b", false, false},
        {"a/b", "/a", true, false},
        {"/a//b/", "a/b", true, false},
        {"/a", "", true, true},
        {"/a", "/", true, true},
        {"", "/", true, false},
        {"", "", true, true},
    };
    const auto equal = [](const std::string& a, const std::string& b) { return a == b; };
    for (const auto& c : cases) {
        EXPECT_EQ(CloudPath::beginsWith(c.path, c.prefix, equal), c.begins) << c.path << " by " << c.prefix;
        EXPECT_EQ(CloudPath::isWithin(c.path, c.prefix, equal), c.within) << c.path << " in " << c.prefix;
    }
    EXPECT_TRUE(CloudPath::leadBy({"/", "a", "b"}, {"/", "a"}, equal));
    EXPECT_TRUE(CloudPath::leadBy({"a"}, {}, equal));
    EXPECT_FALSE(CloudPath::leadBy({"a"}, {"a", "b"}, equal));
    EXPECT_FALSE(CloudPath::leadBy({"a", "b"}, {"b"}, equal));
}

// What lies below a folder, by whole components: trailing and doubled slashes of either side make no
// difference, and a folder itself has nothing below it.
TEST(CloudPath, GivesTheComponentsBelowAFolder)
{
    struct Case {
        const char* path;
        const char* folder;
        std::optional<std::vector<std::string>> below;
    };
    const Case cases[] = {
        {"/a/b/c", "/a", std::vector<std::string>{"b", "c"}},
        {"/a//b/c/", "/a/", std::vector<std::string>{"b", "c"}},
        {"/a", "/a", std::vector<std::string>{}},
        {"/a/", "/a", std::vector<std::string>{}},
        {"/a/b", "/", std::vector<std::string>{"a", "b"}},
        {"a/b", "a", std::vector<std::string>{"b"}},
        {"/ab", "/a", std::nullopt},
        {"/a", "/a/b", std::nullopt},
        {"/a/b", "a", std::nullopt},
    };
    const auto equal = [](const std::string& a, const std::string& b) { return a == b; };
    for (const auto& c : cases)
        EXPECT_EQ(CloudPath::relativeComponents(c.path, c.folder, equal), c.below) << c.path << " in " << c.folder;
}
