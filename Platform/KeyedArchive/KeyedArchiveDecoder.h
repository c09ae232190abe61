// What a model type's decode function reads its fields through. References are followed through the
// unarchiver, which enforces the allow-list, the limits and cycle detection; every failure is an Error,
// never a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchiveError.h"
#include "Platform/KeyedArchive/KeyedArchiveValue.h"

class KeyedUnarchiver;

// Lives only during one call of a decode function; not thread-safe.
class KeyedArchiveDecoder {
public:
    KeyedArchiveDecoder(const KeyedArchiveDecoder&) = delete;
    KeyedArchiveDecoder& operator=(const KeyedArchiveDecoder&) = delete;

    // The "$classname" of the object being decoded.
    const std::string& className() const { return m_className; }
    bool containsValue(std::string_view key) const;

    // A referenced object; null when the key is absent or holds the null reference.
    [[nodiscard]] Expected<KeyedArchiveValue> decodeObject(std::string_view key);
    // Typed reads of referenced objects: none when absent or null, an error when of another type.
    [[nodiscard]] Expected<std::optional<std::string>> decodeString(std::string_view key);
    [[nodiscard]] Expected<std::optional<KeyedArchiveValue::Date>> decodeDate(std::string_view key);
    [[nodiscard]] Expected<std::optional<KeyedArchiveValue::Bytes>> decodeData(std::string_view key);
    // A model object of type T (which must have been allowed); a null pointer when absent or null.
    template <std::derived_from<KeyedArchivable> T>
    [[nodiscard]] Expected<std::shared_ptr<const T>> decodeObjectOfClass(std::string_view key)
    {
        auto value = decodeObject(key);
        if (!value)
            return std::unexpected(std::move(value).error());
        if (value->isNull())
            return std::shared_ptr<const T>();
        if (auto object = value->template object<T>())
            return object;
        return std::unexpected(KeyedArchiveError::make(KeyedArchiveError::typeMismatch,
                                                       "field " + std::string(key) + " holds another type"));
    }
    // Inline scalars: 0 / false when the key is absent, an error when the field is of another type.
    [[nodiscard]] Expected<bool> decodeBool(std::string_view key);
    [[nodiscard]] Expected<std::int64_t> decodeInt64(std::string_view key);
    [[nodiscard]] Expected<double> decodeDouble(std::string_view key);

private:
    friend class KeyedUnarchiver;
    // `entry` is the object's dictionary node in the archive; both outlive the decoder.
    KeyedArchiveDecoder(KeyedUnarchiver& unarchiver, plist_t entry, std::string className);
    plist_t field(std::string_view key) const;
    Error mismatch(std::string_view key, std::string_view expected) const;

    KeyedUnarchiver& m_unarchiver;
    plist_t m_entry;
    std::string m_className;
};
