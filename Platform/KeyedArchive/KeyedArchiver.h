// Writes a value graph as the platform's keyed archive: a property list with "$archiver"
// "NSKeyedArchiver", "$version" 100000, "$objects" (the object table, "$null" first), "$top" (the root
// under "root") and UID references between entries. Dictionaries, arrays, texts, numbers, booleans, dates
// and data take the platform's own class names, so archives of either origin read the same way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchiveValue.h"
#include "Platform/PropertyList/PropertyListNode.h"

// Thread-safe: the static functions (each archiving has its own state).
class KeyedArchiver {
public:
    static constexpr const char* kRootKey = "root";
    static constexpr const char* kArchiverName = "NSKeyedArchiver";
    static constexpr std::uint64_t kVersion = 100000;
    // Deepest nesting written; a deeper graph is refused instead of risking the stack.
    static constexpr int kMaxDepth = 256;

    // The archive as a property-list node tree.
    [[nodiscard]] static Expected<PropertyListNode> archivedNode(const KeyedArchiveValue& root);
    // The archive's bytes (binary property list unless asked otherwise).
    [[nodiscard]] static Expected<std::string> archivedData(
        const KeyedArchiveValue& root, PropertyList::Format format = PropertyList::Format::binary);
    // Field keys that begin with "$" get one more "$", so they never collide with the archive's own keys.
    static std::string escapedKey(std::string_view key);

private:
    friend class KeyedArchiveEncoder;
    KeyedArchiver();

    // The UID of the value's entry in the object table.
    Expected<std::uint64_t> encode(const KeyedArchiveValue& value, int depth);
    // An element of an array or dictionary (a null element becomes the null object).
    Expected<std::uint64_t> encodeElement(const KeyedArchiveValue& element, int depth);
    Expected<std::uint64_t> encodeModel(const KeyedArchiveValue::Object& object, int depth);
    // Reserves a slot in the object table, to be filled by fill().
    std::uint64_t reserve();
    void fill(std::uint64_t uid, plist_t node);
    std::uint64_t append(plist_t node);
    std::uint64_t classReference(const std::string& className, const std::vector<std::string>& hierarchy);

    PropertyListNode m_objects;
    std::uint64_t m_count = 0;
    std::map<std::string, std::uint64_t> m_classes;
    std::map<const KeyedArchivable*, std::uint64_t> m_models;
    std::set<const KeyedArchivable*> m_modelsInProgress;
    // The first failure reported while a model object encoded its fields.
    std::optional<Error> m_encoderError;
};
