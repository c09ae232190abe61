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
