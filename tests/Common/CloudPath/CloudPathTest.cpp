#include "Common/CloudPath/CloudPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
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

TEST(CloudPath, AppendsPlainComponentsOnlyAsAPlatformPathWould)
{
    const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
        {"/cache", "/a//b/", "/cache/a/b"},
        {"/cache/", "a", "/cache/a"},
        {"/cache", "/", "/cache"},
        {"/cache", "", "/cache"},
        {"", "a/b", "a/b"},
        {"/", "a", "/a"},
        {"/cache", "/a/../b", std::nullopt},
        {"/cache", "./a", std::nullopt},
        {"/cache", std::string("/a\0b", 4), std::nullopt},
    };
    for (const auto& [base, path, appended] : cases) {
        EXPECT_EQ(CloudPath::appendingPlainComponents(base, path), appended) << base << " + " << path;
        if (!appended)
            continue;
        // The same text as appending each component to a platform path.
        std::filesystem::path joined = base;
        for (const auto& component : CloudPath::components(path))
            joined /= component;
        EXPECT_EQ(*appended, joined.native()) << base << " + " << path;
    }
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

    // The plain form, and the check of plain paths that tables keyed by them make: the same answers as
    // isWithin for every shape once both sides are plain.
    for (const auto& c : cases) {
        const auto path = CloudPath::plain(c.path);
        const auto folder = CloudPath::plain(c.folder);
        if (!path.empty() && (CloudPath::isRoot(folder) || path.starts_with('/') == folder.starts_with('/'))) {
            EXPECT_EQ(CloudPath::isAtOrBelowPlain(path, folder), c.within) << c.path << " in " << c.folder;
        }
    }
    const std::pair<const char*, const char*> plainForms[] = {
        {"/a//b/", "/a/b"}, {"/", "/"}, {"//", "/"}, {"a/", "a"}, {"", ""}, {"/a", "/a"},
    };
    for (const auto& [path, plain] : plainForms)
        EXPECT_EQ(CloudPath::plain(path), plain) << path;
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

// The extension by the platform's rule: after the last dot of the last component, none for a name
// without a dot or with only a leading one, letter case kept.
TEST(CloudPath, TakesTheExtensionOfTheLastComponent)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"/", ""},
        {"a", ""},
        {"a.txt", "txt"},
        {"/x/Photo.JPG", "JPG"},
        {"a.b.c", "c"},
        {"a.", ""},
        {".bashrc", ""},
        {"/home/.bashrc", ""},
        {".a.b", "b"},
        {"...", ""},
        {"..", ""},
        {"dir.x/file", ""},
        {"/dir.x//file.tar.gz", "gz"},
        {"/a/b.txt/", "txt"},
        {"/a/b.txt//", "txt"},
        {"/Résumé.Pdf", "Pdf"},
        {"/a/b.with space", "with space"},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(CloudPath::pathExtension(path), extension) << path;
}

// A move of a folder rewrites the paths below it: the prefix matched by the caller's comparison, the rest
// in the path's own spelling, the slashes of either side making no difference.
TEST(CloudPath, ReplacesALeadingFolderKeepingTheSpellingBelowIt)
{
    struct Case {
        const char* path;
        const char* prefix;
        const char* replacement;
        std::optional<std::string> replaced;
    };
    const Case cases[] = {
        {"/a/b/c", "/a", "/x", "/x/b/c"},
        {"/A//b/C/", "/a/", "/x", "/x/b/C"},
        {"/a", "/a", "/x/", "/x"},
        {"/a/", "/a", "/x", "/x"},
        {"/a/b", "/a", "/", "/b"},
        {"/a/b", "/a", "", "b"},
        {"/a/b", "/a", "x", "x/b"},
        {"/a/b", "/", "/x", "/x/a/b"},
        {"/a/b", "", "/x", "/x/a/b"},
        {"a/b", "/a", "/x", "/x/b"},
        {"/a/b", "a", "/x//y/", "/x/y/b"},
        {"/Team/Plans/Q1.txt", "/team/PLANS", "/Archive", "/Archive/Q1.txt"},
        {"/Résumé/ä.txt", "/RÉSUMÉ", "/R", "/R/ä.txt"},
        {"/a/./b", "/a", "/x", "/x/./b"},
        {"/ab/c", "/a", "/x", std::nullopt},
        {"/a", "/a/b", "/x", std::nullopt},
        {"/b/a", "/a", "/x", std::nullopt},
        {"", "/a", "/x", std::nullopt},
        {"", "", "/x", "/x"},
    };
    const auto ignoringCase = [](const std::string& a, const std::string& b) {
        if (a == b)
            return true;
        // ASCII and the two accented letters of the table, enough to tell that the comparison is the caller's.
        auto fold = [](std::string text) {
            for (auto& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (std::size_t at; (at = text.find("\xC3\x89")) != std::string::npos;)
                text.replace(at, 2, "\xC3\xA9");
            return text;
        };
        return fold(a) == fold(b);
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudPath::replacingPrefix(c.path, c.prefix, c.replacement, ignoringCase), c.replaced)
            << c.path << " from " << c.prefix << " to " << c.replacement;
    const auto equal = [](const std::string& a, const std::string& b) { return a == b; };
    EXPECT_EQ(CloudPath::replacingPrefix("/Team/a", "/team", "/x", equal), std::nullopt);
}

TEST(CloudPath, ResolvesDotComponentsNeverAboveTheTop)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"/a/./b/../c/", "/a/c"},
        {"/a//b/", "/a/b"},
        {"/..", "/"},
        {"/../a", "/a"},
        {"/a/..", "/"},
        {"a/../..", ""},
        {"../a", "a"},
        {"./a/", "a"},
        {"/Shared/Team/", "/Shared/Team"},
        {"/.hidden/...", "/.hidden/..."},
    };
    for (const auto& [path, standardized] : cases)
        EXPECT_EQ(CloudPath::standardized(path), standardized) << path;
}

// Exactly one trailing slash off, as a folder's path is stored; one slash on, as a folder's path is shown.
TEST(CloudPath, TakesOffOrPutsOnOneTrailingSlash)
{
    struct Case {
        const char* path;
        const char* withoutOne;
        const char* withOne;
    };
    const Case cases[] = {
        {"", "", "/"},          {"/", "/", "/"},         {"//", "/", "//"},      {"a", "a", "a/"},
        {"a/", "a", "a/"},      {"/a", "/a", "/a/"},     {"/a/", "/a", "/a/"},   {"/a//", "/a/", "/a//"},
        {"/A b/", "/A b", "/A b/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CloudPath::withoutOneTrailingSlash(c.path), c.withoutOne) << c.path;
        EXPECT_EQ(CloudPath::withTrailingSlash(c.path), c.withOne) << c.path;
    }
}
