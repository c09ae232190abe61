// Reads a keyed archive back into a KeyedArchiveValue. It builds the platform's value classes and only
// those model classes that the caller allows for this call; the archive's class names are looked up,
// never trusted. Malformed archives (a UID outside the table, an object that contains itself, nesting
// or size beyond the limits, a shape that is not a keyed archive) are errors, never crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <plist/plist.h>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchiveClasses.h"
#include "Platform/KeyedArchive/KeyedArchiveValue.h"

// Thread-safe: the static functions (each unarchiving has its own state).
class KeyedUnarchiver {
public:
    // Deepest chain of references followed; deeper archives are refused instead of risking the stack.
    static constexpr int kMaxDepth = 256;
    // Most values built for one archive, counting every copy of a shared entry, so an archive that
    // references one entry many times cannot make memory explode. Stored files hold far fewer.
    static constexpr std::size_t kMaxDecodedValues = 250'000;

    // Parses the bytes (XML or binary property list) and decodes the object under "$top"/"root".
    [[nodiscard]] static Expected<KeyedArchiveValue> unarchive(std::string_view bytes,
                                                               const KeyedArchiveClasses& allowed);
    [[nodiscard]] static Expected<KeyedArchiveValue> unarchive(plist_t archive, const KeyedArchiveClasses& allowed);
    // The UID a node holds: a UID node, or the XML form {"CF$UID": n}.
    static std::optional<std::uint64_t> uidOf(plist_t node);

private:
    friend class KeyedArchiveDecoder;
    KeyedUnarchiver(plist_t objects, const KeyedArchiveClasses& allowed);

    Expected<KeyedArchiveValue> decodeUid(std::uint64_t uid);
    Expected<KeyedArchiveValue> decodeEntry(plist_t entry);
    Expected<KeyedArchiveValue> decodeClassed(plist_t entry, const std::string& className);
    Expected<std::string> classNameOf(plist_t entry);
    // The references of an "NS.objects" / "NS.keys" array, decoded in order.
    Expected<KeyedArchiveValue::Array> decodeReferences(plist_t entry, const char* key);
    Status countValues(std::size_t count);

    struct Decoded {
        KeyedArchiveValue value;
        std::size_t size;  // values built for it, charged again for each further use
    };

    // Set once in the constructor.
    plist_t m_objects;  // the "$objects" array, owned by the caller's archive
    std::uint32_t m_count;
    const KeyedArchiveClasses& m_allowed;
    // The state of this one unarchiving.
    std::unordered_map<std::uint64_t, Decoded> m_decoded;
    std::vector<bool> m_inProgress;
    int m_depth = 0;
    std::size_t m_decodedValues = 0;
};
