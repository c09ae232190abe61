// What a model object writes its fields through while it is archived. Objects (texts, collections,
// dates, data, other model objects) are stored once in the archive's object table and referenced by
// UID; booleans, integers and reals are stored inline in the object's own entry.
#pragma once

#include <cstdint>
#include <string_view>

#include <plist/plist.h>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchiveValue.h"

class KeyedArchiver;

// Lives only during one call of KeyedArchivable::encodeWithCoder; not thread-safe.
class KeyedArchiveEncoder {
public:
    KeyedArchiveEncoder(const KeyedArchiveEncoder&) = delete;
    KeyedArchiveEncoder& operator=(const KeyedArchiveEncoder&) = delete;

    // A null value is stored as the null reference.
    void encodeObject(std::string_view key, const KeyedArchiveValue& value);
    void encodeBool(std::string_view key, bool value);
    void encodeInt64(std::string_view key, std::int64_t value);
    void encodeDouble(std::string_view key, double value);
    // Fails the whole archive with this error (the first failure wins).
    void failWithError(Error error);
    bool hasFailed() const;

private:
    friend class KeyedArchiver;
    // `entry` is the object's dictionary node, owned by the archive; both outlive the encoder.
    KeyedArchiveEncoder(KeyedArchiver& archiver, plist_t entry, int depth);
    void setField(std::string_view key, plist_t node);

    KeyedArchiver& m_archiver;
    plist_t m_entry;
    int m_depth;
};
