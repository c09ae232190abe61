#include "Platform/PropertyList/PropertyListNode.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "Platform/PropertyList/PropertyList.h"

PropertyListNode::~PropertyListNode()
{
    if (m_node)
        plist_free(m_node);
}

PropertyListNode::PropertyListNode(PropertyListNode&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}

PropertyListNode& PropertyListNode::operator=(PropertyListNode&& other) noexcept
{
    if (this != &other) {
        if (m_node)
            plist_free(m_node);
        m_node = std::exchange(other.m_node, nullptr);
    }
    return *this;
}

Expected<PropertyListNode> PropertyListNode::parse(std::string_view bytes)
{
    if (bytes.empty())
        return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kInvalidFormat,
                                          "empty property list"));
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kInvalidFormat,
                                          "property list too large"));
    plist_t node = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    if (!node)
        return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kInvalidFormat,
                                          "not a property list"));
    return PropertyListNode(node);
}

PropertyListNode PropertyListNode::copyOf(plist_t node)
{
    return PropertyListNode(node ? plist_copy(node) : nullptr);
}

Expected<std::string> PropertyListNode::serialize(Format format) const
{
    if (!m_node)
        return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kUnsupportedValue,
                                          "no property list to write"));
    char* buffer = nullptr;
    uint32_t length = 0;
    if (format == Format::xml)
        plist_to_xml(m_node, &buffer, &length);
    else
        plist_to_bin(m_node, &buffer, &length);
    if (!buffer)
        return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kUnsupportedValue,
                                          "cannot write property list"));
    std::string bytes(buffer, length);
    if (format == Format::xml)
        plist_to_xml_free(buffer);
    else
        plist_to_bin_free(buffer);
    return bytes;
}

plist_t PropertyListNode::release()
{
    return std::exchange(m_node, nullptr);
}
