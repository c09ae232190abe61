// One node of a tree of path components: a key, an optional value and children found without regard to
// letter case. Nodes are shared (std::shared_ptr): a parent owns its children, and callers may keep a node
// they were given.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Collections/CollectionDescription.h"
#include "Common/Collections/OVCaseInsensitiveDictionary.h"

// Not synchronized: the tree's users serialize access.
template <typename Value>
class DKTreeNode : public std::enable_shared_from_this<DKTreeNode<Value>> {
public:
    using NodePtr = std::shared_ptr<DKTreeNode>;

    static NodePtr nodeWithKey(std::string key) { return std::make_shared<DKTreeNode>(std::move(key)); }
    explicit DKTreeNode(std::string key) : m_key(std::move(key)) {}

    const std::string& key() const { return m_key; }
    const std::optional<Value>& value() const { return m_value; }
    void setValue(std::optional<Value> value) { m_value = std::move(value); }

    // A new child for the key; it replaces a child of any spelling of the key, with that child's subtree.
    NodePtr addChildNodeForKey(std::string_view key)
    {
        auto child = nodeWithKey(std::string(key));
        m_children.setObject(child, key);
        return child;
    }
    void removeChildNodeForKey(std::string_view key) { m_children.removeObjectForKey(key); }
    NodePtr childNodeForKey(std::string_view key) const
    {
        const NodePtr* child = m_children.objectForKey(key);
        return child ? *child : nullptr;
    }
    std::vector<NodePtr> childNodes() const { return m_children.allValues(); }

    // This node, then each child's allNodes() in child-table order (pre-order).
    std::vector<NodePtr> allNodes()
    {
        std::vector<NodePtr> nodes;
        collect(nodes);
        return nodes;
    }
    // The values of allNodes(), nodes without a value skipped.
    std::vector<Value> allValues()
    {
        std::vector<Value> values;
        for (const auto& node : allNodes())
            if (node->m_value)
                values.push_back(*node->m_value);
        return values;
    }
    std::string description() const { return m_children.description(); }

    // A drawing of the subtree, one text per line: "key: value", children below with box-drawing prefixes.
    std::vector<std::string> printValues() const
    {
        std::vector<std::string> lines;
        lines.push_back(m_key + ": " + CollectionDescription::of(m_value));
        const auto children = m_children.allValues();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const bool last = i + 1 == children.size();
            const auto childLines = children[i]->printValues();
            for (std::size_t line = 0; line < childLines.size(); ++line) {
                const char* prefix = line == 0 ? (last ? "└── " : "├── ") : (last ? "    " : "│   ");
                lines.push_back(prefix + childLines[line]);
            }
        }
        return lines;
    }

private:
    void collect(std::vector<NodePtr>& nodes)
    {
        nodes.push_back(this->shared_from_this());
        for (const auto& child : m_children)
            child.value->collect(nodes);
    }

    // Set once in the constructor.
    const std::string m_key;
    // Serialized by the tree's user.
    std::optional<Value> m_value;
    OVCaseInsensitiveDictionary<NodePtr> m_children;
};
