/*
 * Converts between JSON values and libplist trees, and from there to and from bytes and files.
 * toNodeAt and fromNodeAt walk the two trees recursively with a depth limit and pass the first
 * error up. Dates and raw data have no JSON type, so both travel as binary values, told apart by a
 * subtype: makeDate and makeData create them, and isDate and isData recognise them. Dates are
 * counted in microseconds from the reference date on the way through.
 */
#include "Platform/PropertyList/PropertyList.h"

#include <cstring>
#include <limits>

#include "Platform/PropertyList/FileContents.h"

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

Error unsupported(std::string message)
{
    return Error::make(PropertyList::kErrorDomain, PropertyList::kUnsupportedValue, std::move(message));
}

Error tooDeep()
{
    return Error::make(PropertyList::kErrorDomain, PropertyList::kTooDeep, "property list nested too deeply");
}

// Builds the tree from the leaves up: a child is finished before it is handed to its parent, so an
// error further down returns before anything incomplete is attached.
Expected<PropertyListNode> toNodeAt(const nlohmann::json& value, int depth)
{
    using Type = nlohmann::json::value_t;
    if (depth > PropertyList::kMaxDepth)
        return makeUnexpected(tooDeep());
    switch (value.type()) {
    case Type::boolean:
        return PropertyListNode(plist_new_bool(value.get<bool>() ? 1 : 0));
    case Type::number_integer:
        // A negative number keeps its bits: -1 becomes 2^64 - 1 in the node, and the cast in
        // fromNodeAt makes it -1 again.
        return PropertyListNode(plist_new_uint(static_cast<uint64_t>(value.get<std::int64_t>())));
    case Type::number_unsigned: {
        auto number = value.get<std::uint64_t>();
        // 9223372036854775807 is the largest value accepted. One more would come back from
        // fromNodeAt as a negative number.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return makeUnexpected(unsupported("integer above the signed 64-bit range"));
        return PropertyListNode(plist_new_uint(number));
    }
    case Type::number_float:
        return PropertyListNode(plist_new_real(value.get<double>()));
    case Type::string: {
        const auto& text = value.get_ref<const std::string&>();
        // libplist takes a C string here, so "ab\0cd" would be stored as "ab" without any error.
        if (text.find('\0') != std::string::npos)
            return makeUnexpected(unsupported("text holding a NUL character"));
        return PropertyListNode(plist_new_string(text.c_str()));
    }
    case Type::binary: {
        // Dates are tried first because they are binary values too. One with the date subtype but
        // not 8 bytes long is no date and ends at the subtype check below.
        if (auto date = PropertyList::dateValue(value))
            return PropertyList::dateNode(*date);
        const auto& bytes = value.get_binary();
        if (bytes.has_subtype())
            return makeUnexpected(unsupported("binary value of an unknown subtype"));
        return PropertyListNode(
            plist_new_data(reinterpret_cast<const char*>(bytes.data()), static_cast<uint64_t>(bytes.size())));
    }
    case Type::array: {
        PropertyListNode array(plist_new_array());
        for (const auto& element : value) {
            auto child = toNodeAt(element, depth + 1);
            if (!child)
                return makeUnexpected(std::move(child).error());
            // The array takes over ownership of the item, so the child has to let go of it;
            // otherwise both would free the same node.
            plist_array_append_item(array.get(), child->release());
        }
        return array;
    }
    case Type::object: {
        PropertyListNode dictionary(plist_new_dict());
        for (const auto& [key, element] : value.items()) {
            // Keys are passed as C strings as well: "a\0b" and "a\0c" would both become "a", and
            // one entry would replace the other.
            if (key.find('\0') != std::string::npos)
                return makeUnexpected(unsupported("key holding a NUL character"));
            auto child = toNodeAt(element, depth + 1);
            if (!child)
                return makeUnexpected(std::move(child).error());
            plist_dict_set_item(dictionary.get(), key.c_str(), child->release());
        }
        return dictionary;
    }
    case Type::null:
        return makeUnexpected(unsupported("null has no property-list form"));
    case Type::discarded:
        break;
    }
    return makeUnexpected(unsupported("value has no property-list form"));
}

// Only reads the node, which stays the caller's. Text and data are copied out, so the result does
// not depend on the tree's lifetime.
Expected<nlohmann::json> fromNodeAt(plist_t node, int depth)
{
    if (depth > PropertyList::kMaxDepth)
        return makeUnexpected(tooDeep());
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return nlohmann::json(flag != 0);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // Counterpart of the cast in toNodeAt: numbers from 2^63 upward come out negative.
        return nlohmann::json(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return nlohmann::json(number);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        // The pointer leads into the node's own memory and must not be freed, unlike the
        // dictionary keys further down. The length comes from libplist, and a null pointer gives
        // an empty string.
        const char* text = plist_get_string_ptr(node, &length);
        return nlohmann::json(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATE:
        return PropertyList::makeDate(PropertyList::dateFromNode(node));
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return PropertyList::makeData(bytes ? PropertyList::Bytes(begin, begin + length) : PropertyList::Bytes());
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // JSON has no UID type, so UID 5 becomes the object {"CF$UID": 5}. toNodeAt treats such an
        // object as an ordinary dictionary.
        return nlohmann::json{{"CF$UID", uid}};
    }
    case PLIST_ARRAY: {
        auto array = nlohmann::json::array();
        uint32_t count = plist_array_get_size(node);
        for (uint32_t index = 0; index < count; ++index) {
            auto element = fromNodeAt(plist_array_get_item(node, index), depth + 1);
            if (!element)
                return element;
            array.push_back(std::move(*element));
        }
        return array;
    }
    case PLIST_DICT: {
        auto dictionary = nlohmann::json::object();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // The iterator is a plain malloc'ed block.
        std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            // The key is a copy that the caller must free, while the child still belongs to the
            // dictionary. A null child marks the end.
            plist_dict_next_item(node, iterator, &key, &child);
            if (!child) {
                std::free(key);
                break;
            }
            // Copied and freed before the recursion, so that an early return on an error does not
            // leak the key.
            std::string keyText = key ? key : "";
            std::free(key);
            auto element = fromNodeAt(child, depth + 1);
            if (!element)
                return element;
            dictionary[keyText] = std::move(*element);
        }
        return dictionary;
    }
    case PLIST_NONE:
        break;
    }
    return makeUnexpected(Error::make(PropertyList::kErrorDomain, PropertyList::kInvalidFormat,
                                      "property list holds a node of no known type"));
}

}  // namespace

std::int64_t PropertyList::microsecondsSinceReferenceDate(Date date)
{
    // Negative for dates before the reference date. Anything finer than a microsecond is cut off
    // toward zero.
    return std::chrono::duration_cast<std::chrono::microseconds>(date - Date(kReferenceDate)).count();
}

PropertyList::Date PropertyList::dateFromMicrosecondsSinceReferenceDate(std::int64_t microseconds)
{
    return Date(kReferenceDate) +
           std::chrono::duration_cast<Date::duration>(std::chrono::microseconds(microseconds));
}

nlohmann::json PropertyList::makeDate(Date date)
{
    auto microseconds = static_cast<std::uint64_t>(microsecondsSinceReferenceDate(date));
    nlohmann::json::binary_t bytes;
    // Highest byte first, in 8 bytes. 1.5 s after the reference date is 1500000, or 0x16E360,
    // stored as 00 00 00 00 00 16 E3 60; one microsecond before it is eight times FF.
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(microseconds >> shift));
    bytes.set_subtype(kDateSubtype);
    return nlohmann::json::binary(std::move(bytes), kDateSubtype);
}

nlohmann::json PropertyList::makeData(Bytes bytes)
{
    // Carries no subtype, which is what isData looks for and what keeps data of 8 bytes from being
    // read as a date.
    return nlohmann::json::binary(std::move(bytes));
}

nlohmann::json PropertyList::makeData(std::string_view bytes)
{
    auto begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return makeData(Bytes(begin, begin + bytes.size()));
}

bool PropertyList::isDate(const nlohmann::json& value)
{
    if (!value.is_binary())
        return false;
    const auto& bytes = value.get_binary();
    // The length counts as well, because dateValue folds whatever bytes there are into one 64-bit
    // number.
    return bytes.has_subtype() && bytes.subtype() == kDateSubtype && bytes.size() == 8;
}

bool PropertyList::isData(const nlohmann::json& value)
{
    return value.is_binary() && !value.get_binary().has_subtype();
}

std::optional<PropertyList::Date> PropertyList::dateValue(const nlohmann::json& value)
{
    if (!isDate(value))
        return std::nullopt;
    std::uint64_t microseconds = 0;
    // Reverses makeDate's byte order. The sum is unsigned so that the shifts are well defined, and
    // the cast afterwards brings back the sign.
    for (auto byte : value.get_binary())
        microseconds = (microseconds << 8) | byte;
    return dateFromMicrosecondsSinceReferenceDate(static_cast<std::int64_t>(microseconds));
}

std::optional<PropertyList::Bytes> PropertyList::dataValue(const nlohmann::json& value)
{
    if (!isData(value))
        return std::nullopt;
    const auto& bytes = value.get_binary();
    return Bytes(bytes.begin(), bytes.end());
}

Expected<PropertyListNode> PropertyList::dateNode(Date date)
{
    std::int64_t microseconds = microsecondsSinceReferenceDate(date);
    // Whole seconds rounded down, so the fraction is never negative: libplist stores sec + usec / 1e6.
    std::int64_t seconds = microseconds / kMicrosecondsPerSecond;
    std::int64_t fraction = microseconds % kMicrosecondsPerSecond;
    // C++ division cuts toward zero: -250000 gives 0 seconds and a fraction of -250000, corrected
    // here to -1 and 750000, which again add up to -0.25 s.
    if (fraction < 0) {
        seconds -= 1;
        fraction += kMicrosecondsPerSecond;
    }
    // plist_new_date takes 32-bit seconds, which reach about 68 years to either side of the
    // reference date. Without this check the casts below would wrap to a different date.
    if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
        return makeUnexpected(unsupported("date outside the range a property list can hold here"));
    return PropertyListNode(plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(fraction)));
}

PropertyList::Date PropertyList::dateFromNode(plist_t node)
{
    std::int32_t seconds = 0;
    std::int32_t fraction = 0;
    plist_get_date_val(node, &seconds, &fraction);
    // libplist truncates toward zero and answers the fraction's magnitude: before the reference date the
    // fraction lies on the earlier side of `seconds`.
    std::int64_t microseconds = std::int64_t(seconds) * kMicrosecondsPerSecond;
    microseconds += seconds < 0 ? -std::int64_t(std::abs(fraction)) : std::int64_t(fraction);
    return dateFromMicrosecondsSinceReferenceDate(microseconds);
}

Expected<PropertyListNode> PropertyList::toNode(const nlohmann::json& value)
{
    // The outermost value has depth 0, so one lying exactly kMaxDepth levels below it is still
    // accepted.
    return toNodeAt(value, 0);
}

Expected<nlohmann::json> PropertyList::fromNode(plist_t node)
{
    // A null node is caught here, before its type is asked for.
    if (!node)
        return makeUnexpected(Error::make(kErrorDomain, kInvalidFormat, "no property list"));
    return fromNodeAt(node, 0);
}

Expected<std::string> PropertyList::serialize(const nlohmann::json& value, Format format)
{
    // A value without a property-list form ends the call here, before any bytes are produced.
    auto node = TRY(toNode(value));
    return node.serialize(format);
}

Expected<nlohmann::json> PropertyList::parse(std::string_view bytes)
{
    // The local node keeps the tree alive while fromNode reads it through the borrowed pointer.
    auto node = TRY(PropertyListNode::parse(bytes));
    return fromNode(node.get());
}

Expected<nlohmann::json> PropertyList::readFile(const std::filesystem::path& path)
{
    auto bytes = TRY(FileContents::read(path));
    return parse(bytes);
}

Status PropertyList::writeFile(const std::filesystem::path& path, const nlohmann::json& value, Format format)
{
    // Serialized in full before the file is touched, so an unsupported value leaves an existing
    // file as it was. The write then uses the default permissions, read and write for the owner.
    auto bytes = TRY(serialize(value, format));
    return FileContents::write(path, bytes);
}
