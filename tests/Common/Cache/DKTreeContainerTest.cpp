// The path tree: case-insensitive walking, closest valued ancestor, subtree removal and the drawing.
#include "Common/Cache/DKTreeContainer.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

TEST(DKTreeContainer, AnswersTheClosestAncestorWithAValue)
{
    DKTreeContainer<int> tree;
    tree.setValue(1, "/a");
    // Adds "b" and "c" without values, so a search from "c" has to climb to "a". The node found
    // keeps its stored spelling whatever casing the query uses.
    tree.nodeForPath("/a")->addChildNodeForKey("b")->addChildNodeForKey("c");
    EXPECT_EQ(tree.closestValuableParentNodeForPath("/A/b/C")->key(), "a");
    tree.setValue(3, "/a/B/c");
    // The node at the path itself counts as the closest when it has a value.
    EXPECT_EQ(*tree.closestValuableParentNodeForPath("/a/b/c")->value(), 3);
    EXPECT_EQ(tree.closestValuableParentNodeForPath("/z/b/c"), nullptr);
    EXPECT_EQ(tree.closestValuableParentNodeForPath(""), nullptr);
    // The path may run past the end of the tree. The search then answers the deepest valued node
    // on the way, here "c".
    EXPECT_EQ(*tree.closestValuableParentNodeForPath("/a/b/c/d/e")->value(), 3);
}

TEST(DKTreeContainer, KeepsNodesWithoutValuesAndRemovesSubtrees)
{
    DKTreeContainer<std::string> tree;
    tree.setValue("deep", "/Shared/Team/Plan");
    tree.setValue("other", "/Other");
    // Setting a value creates the nodes in between, and these have no value of their own.
    EXPECT_TRUE(tree.containPath("/shared/team"));
    EXPECT_FALSE(tree.valueForPath("/shared/team").has_value());
    // Clears the value but leaves the node, unlike removeSubtreeForPath() below, which drops the
    // node and its descendants and leaves the parent.
    tree.removeValueForPath("/SHARED/TEAM/PLAN");
    EXPECT_TRUE(tree.containPath("/Shared/Team/Plan"));
    EXPECT_THAT(tree.allValues(), ElementsAre("other"));
    tree.setValue("deep", "/Shared/Team/Plan");
    tree.removeSubtreeForPath("/shared/TEAM");
    EXPECT_FALSE(tree.containPath("/Shared/Team"));
    EXPECT_TRUE(tree.containPath("/Shared"));
    // The empty path names the root, whose key is empty. "/" is a child of it.
    EXPECT_EQ(tree.nodeForPath("")->key(), "");
}

TEST(DKTreeNode, AddingAChildOfAnySpellingReplacesItsSubtree)
{
    auto node = DKTreeNode<int>::nodeWithKey("/");
    node->addChildNodeForKey("Docs")->addChildNodeForKey("a")->setValue(1);
    // Adding under another spelling of "Docs" discards the old child along with its "a", so there
    // are no duplicates and no merging.
    auto replacement = node->addChildNodeForKey("DOCS");
    EXPECT_EQ(node->childNodes().size(), 1u);
    EXPECT_EQ(node->childNodeForKey("docs"), replacement);
    EXPECT_EQ(node->childNodeForKey("docs")->childNodeForKey("a"), nullptr);
    // Counts the starting node as well: "/" and the new "DOCS".
    EXPECT_EQ(node->allNodes().size(), 2u);
}

TEST(DKTreeContainer, DrawsTheTreeAndLimitsLongDrawings)
{
    DKTreeContainer<int> small;
    small.setValue(1, "/a");
    // The first line is the root with its empty key, which is why it starts with a colon. A node
    // without a value prints as nil.
    EXPECT_THAT(small.printValues(), ElementsAre(": nil", "└── /: nil", "    └── a: 1"));

    DKTreeContainer<int> two;
    two.setValue(1, "/a/x");
    two.setValue(2, "/b");
    const auto lines = two.printValues();
    // The root, "/", "a", "x" and "b" take one line each.
    ASSERT_EQ(lines.size(), 5u);
    // The children of "/" come in table order: check each subtree's prefixes, whichever is drawn first.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()),
                testing::AnyOf(ElementsAre("    ├── a: nil", "    │   └── x: 1", "    └── b: 2"),
                               ElementsAre("    ├── b: 2", "    └── a: nil", "        └── x: 1")));

    DKTreeContainer<int> large;  // root, "/" and 23 leaves: 25 lines
    for (int i = 0; i < 23; ++i)
        large.setValue(i, "/f" + std::to_string(i));
    ASSERT_EQ(large.printValues().size(), 25u);
    const auto limited = large.limitedPrintValues();
    // 20 lines are kept and one notice is added. From 25 lines that leaves 5 skipped, the number
    // the notice gives.
    ASSERT_EQ(limited.size(), 21u);
    EXPECT_EQ(limited.back(), "... skipped 5 items. To get full print use '-[DKTreeContainer printValues]'");
    EXPECT_THAT(large.allValues().size(), 23u);
}

}  // namespace
