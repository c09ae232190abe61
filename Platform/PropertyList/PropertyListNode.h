// Owner of one libplist node tree (plist_t): frees it exactly once, moves but never copies implicitly.
// Everything that touches libplist goes through this type, so no node is leaked on an error path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "Platform/Error.h"

// Thread-compatible: one node tree per owner; distinct nodes may be used from distinct threads.
class PropertyListNode {
public:
    enum class Format { xml, binary };

    PropertyListNode() = default;
    // Takes ownership of a root node (one without a parent).
    explicit PropertyListNode(plist_t node) : m_node(node) {}
    ~PropertyListNode();
    PropertyListNode(PropertyListNode&& other) noexcept;
    PropertyListNode& operator=(PropertyListNode&& other) noexcept;
    PropertyListNode(const PropertyListNode&) = delete;
    PropertyListNode& operator=(const PropertyListNode&) = delete;

    // Parses XML or binary property-list bytes (the format is detected).
    [[nodiscard]] static Expected<PropertyListNode> parse(std::string_view bytes);
    // A deep copy of any node (the copy is a root).
    static PropertyListNode copyOf(plist_t node);

    [[nodiscard]] Expected<std::string> serialize(Format format) const;

    // Gives up ownership: the caller frees the node (or hands it to a parent that does).
    plist_t release();
    plist_t get() const { return m_node; }
    explicit operator bool() const { return m_node != nullptr; }

private:
    plist_t m_node = nullptr;
};
