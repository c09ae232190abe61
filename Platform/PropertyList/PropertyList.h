// Property lists (XML and binary) as nlohmann::json values. JSON lacks two property-list types, so they
// travel as JSON binary values: data is a binary value without subtype, a date is a binary value with
// the date subtype (use makeDate / dateValue, never the representation). Integers are signed 64-bit;
// dates are kept to the microsecond in binary property lists (libplist may drop the last one far from
// 2001) and to the second in XML ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Platform/PropertyList/PropertyListNode.h"

// Thread-safe: all functions (stateless).
class PropertyList {
public:
    using Format = PropertyListNode::Format;
    using Date = std::chrono::system_clock::time_point;
    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* kErrorDomain = "com.orvane.platform.propertylist";
    // Error codes of kErrorDomain.
    static constexpr int kInvalidFormat = 1;     // bytes that are not a property list
    static constexpr int kUnsupportedValue = 2;  // a value a property list cannot hold (null, huge integer)
    static constexpr int kTooDeep = 3;           // nesting deeper than kMaxDepth
    // Deepest nesting converted; deeper input is refused rather than risking the stack.
    static constexpr int kMaxDepth = 512;
    // The subtype that marks a JSON binary value as a date.
    static constexpr std::uint64_t kDateSubtype = 0x2001;
    // Property-list dates count seconds from this moment (2001-01-01T00:00:00Z).
    static constexpr std::chrono::sys_seconds kReferenceDate{std::chrono::seconds(978307200)};

    // Dates and data inside JSON values.
    static nlohmann::json makeDate(Date date);
    static nlohmann::json makeData(Bytes bytes);
    static nlohmann::json makeData(std::string_view bytes);
    static bool isDate(const nlohmann::json& value);
    static bool isData(const nlohmann::json& value);
    static std::optional<Date> dateValue(const nlohmann::json& value);
    static std::optional<Bytes> dataValue(const nlohmann::json& value);
    // Microseconds since the reference date, and back (the exact form a date is stored in).
    static std::int64_t microsecondsSinceReferenceDate(Date date);
    static Date dateFromMicrosecondsSinceReferenceDate(std::int64_t microseconds);

    // Conversions between JSON values and libplist nodes. A UID node (keyed archives) reads as
    // {"CF$UID": n}. Null, unsigned integers above the signed range, texts holding a NUL character and
    // dates outside the range libplist can store are refused.
    [[nodiscard]] static Expected<PropertyListNode> toNode(const nlohmann::json& value);
    [[nodiscard]] static Expected<nlohmann::json> fromNode(plist_t node);
    // A date node and back, with the microsecond handling libplist needs for dates before 2001.
    [[nodiscard]] static Expected<PropertyListNode> dateNode(Date date);
    static Date dateFromNode(plist_t node);

    [[nodiscard]] static Expected<std::string> serialize(const nlohmann::json& value, Format format);
    // Either format; the format is detected from the bytes.
    [[nodiscard]] static Expected<nlohmann::json> parse(std::string_view bytes);

    // Files: reading accepts either format; writing replaces the file atomically, mode 0600.
    [[nodiscard]] static Expected<nlohmann::json> readFile(const std::filesystem::path& path);
    [[nodiscard]] static Status writeFile(const std::filesystem::path& path, const nlohmann::json& value,
                                          Format format);
};
