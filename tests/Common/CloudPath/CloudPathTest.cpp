#include "Common/CloudPath/CloudPath.h"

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

}  // namespace

// One table for every way a path is taken apart: the root, a name without a slash (an item of the root),
// trailing and doubled slashes, and a parent that itself ends in doubled slashes.
TEST(CloudPath, SplitsEveryShapeOfPathTheSameWay)
{
    const SplitCase cases[] = {
        {"/Shared/Docs/a.txt", {"Shared", "Docs", "a.txt"}, "/Shared/Docs", "a.txt"},
        {"/a.txt", {"a.txt"}, "/", "a.txt"},
        {"a.txt", {"a.txt"}, "/", "a.txt"},
        {"/", {}, "/", ""},
        {"", {}, "/", ""},
        {"//", {}, "/", ""},
        {"/Shared/Docs/", {"Shared", "Docs"}, "/Shared", "Docs"},
        {"/Shared//Docs", {"Shared", "Docs"}, "/Shared", "Docs"},
        {"Shared/Docs", {"Shared", "Docs"}, "Shared", "Docs"},
        {"/Résumé 2024/ä b.pdf", {"Résumé 2024", "ä b.pdf"}, "/Résumé 2024", "ä b.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CloudPath::components(c.path), c.components);
        EXPECT_EQ(CloudPath::depth(c.path), c.components.size());
        EXPECT_EQ(CloudPath::parent(c.path), c.parent);
        EXPECT_EQ(CloudPath::lastComponent(c.path), c.lastComponent);
        // Going up then down again names the item, wherever it has a name.
        if (*c.lastComponent && c.path[0] == '/') {
            EXPECT_EQ(CloudPath::components(CloudPath::join(CloudPath::parent(c.path), c.lastComponent)), c.components);
        }
    }
}

TEST(CloudPath, JoinsWithOneSlashAndChecksPlainComponents)
{
    EXPECT_EQ(CloudPath::join("/Shared", "a.txt"), "/Shared/a.txt");
    EXPECT_EQ(CloudPath::join("/Shared/", "a.txt"), "/Shared/a.txt");
    EXPECT_EQ(CloudPath::join("/", "a.txt"), "/a.txt");
    EXPECT_EQ(CloudPath::join("", "a.txt"), "a.txt");

    const std::pair<std::string, bool> names[] = {
        {"a.txt", true}, {".hidden", true}, {"...", true}, {"", false}, {".", false}, {"..", false},
        {"a/b", false}, {"/", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& [name, plain] : names)
        EXPECT_EQ(CloudPath::isPlainComponent(name), plain) << name;
}
