// A tree of path components with an optional value on every node, answering the closest ancestor of a
// path that has a value. The path /a/b lives at root -> "/" -> a -> b; the empty path names the root.
// Components are matched without regard to letter case.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Cache/DKTreeNode.h"
#include "Common/CloudPath/CloudPath.h"

// Not synchronized: the tree's users serialize access.
template <typename Value>
class DKTreeContainer {
public:
    using Node = DKTreeNode<Value>;
    using NodePtr = std::shared_ptr<Node>;

    // Lines of limitedPrintValues() before the rest is summarized.
    static constexpr std::size_t kPrintedLineLimit = 20;

    DKTreeContainer() : m_rootNode(Node::nodeWithKey("")) {}

    const NodePtr& rootNode() const { return m_rootNode; }

    // Sets the value of the path's node, creating the missing nodes on the way; answers that node.
    NodePtr setValue(Value value, std::string_view path)
    {
        NodePtr node = m_rootNode;
        for (const auto& component : CloudPath::platformComponents(path)) {
            NodePtr child = node->childNodeForKey(component);
            node = child ? child : node->addChildNodeForKey(component);
        }
        node->setValue(std::move(value));
        return node;
    }
    NodePtr nodeForPath(std::string_view path) const
    {
        NodePtr node = m_rootNode;
        for (const auto& component : CloudPath::platformComponents(path)) {
            node = node->childNodeForKey(component);
            if (!node)
                return nullptr;
        }
        return node;
    }
    std::optional<Value> valueForPath(std::string_view path) const
    {
        auto node = nodeForPath(path);
        return node ? node->value() : std::nullopt;
    }
    // Whether the node exists, with or without a value.
    bool containPath(std::string_view path) const { return nodeForPath(path) != nullptr; }
    // Clears the node's value; the node and its subtree stay.
    void removeValueForPath(std::string_view path)
    {
        if (auto node = nodeForPath(path))
            node->setValue(std::nullopt);
    }
    // Removes the path's last node, with its subtree, from the node of the parent path.
    void removeSubtreeForPath(std::string_view path)
    {
        auto components = CloudPath::platformComponents(path);
        if (components.empty())
            return;
        auto last = std::move(components.back());
        components.pop_back();
        if (auto parent = nodeForPath(CloudPath::withComponents(components)))
            parent->removeChildNodeForKey(last);
    }
    // The deepest node on the way to the path (the path's own node included, the root excluded) that has
    // a value, or nullptr.
    NodePtr closestValuableParentNodeForPath(std::string_view path) const
    {
        NodePtr found;
        NodePtr node = m_rootNode;
        for (const auto& component : CloudPath::platformComponents(path)) {
            node = node->childNodeForKey(component);
            if (!node)
                break;
            if (node->value())
                found = node;
        }
        return found;
    }
    std::vector<Value> allValues() const { return m_rootNode->allValues(); }

    // At most kPrintedLineLimit + 1 lines: the first ones and a line that counts the rest.
    std::vector<std::string> limitedPrintValues() const
    {
        auto lines = m_rootNode->printValues();
        if (lines.size() <= kPrintedLineLimit)
            return lines;
        const auto skipped = lines.size() - kPrintedLineLimit;
        lines.resize(kPrintedLineLimit);
        lines.push_back("... skipped " + std::to_string(skipped) +
                        " items. To get full print use '-[DKTreeContainer printValues]'");
        return lines;
    }
    std::vector<std::string> printValues() const { return m_rootNode->printValues(); }

private:
    // Set once in the constructor.
    const NodePtr m_rootNode;
};
