/*
 * Turns a keyed archive, a flat "$objects" table whose entries refer to each other by index, back
 * into one value. unarchive checks the outer shape and passes the root reference to decodeUid;
 * from there decodeEntry and decodeClassed build the value of one table entry and come back to
 * decodeUid for whatever it refers to. Model classes are built by functions from the allowed set,
 * which read their fields through a KeyedArchiveDecoder, and its object fields lead back to the
 * same KeyedUnarchiver. So the remembered values, the cycle marks, the depth and the value count
 * span the whole recursion of one archive.
 */
#include "Platform/KeyedArchive/KeyedUnarchiver.h"

#include <cmath>
#include <cstring>

#include "Platform/KeyedArchive/KeyedArchiveDecoder.h"
#include "Platform/KeyedArchive/KeyedArchiveError.h"
#include "Platform/KeyedArchive/KeyedArchiver.h"
#include "Platform/PropertyList/PropertyListNode.h"

namespace {

Error invalid(std::string message)
{
    return KeyedArchiveError::make(KeyedArchiveError::invalidArchive, std::move(message));
}

// Copies by explicit length, so a text with an embedded NUL stays whole. A node without a string
// gives an empty string, which is why callers test PLIST_IS_STRING first where a missing text must
// be an error.
std::string stringOf(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? std::string(text, length) : std::string();
}

bool isString(plist_t node, const char* expected)
{
    return PLIST_IS_STRING(node) && stringOf(node) == expected;
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

}  // namespace

// A null node is accepted: libplist's type macros are false for null, so a missing key ends in
// nullopt just like a node of another kind. Callers rely on this and pass the result of
// plist_dict_get_item straight in.
std::optional<std::uint64_t> KeyedUnarchiver::uidOf(plist_t node)
{
    if (PLIST_IS_UID(node)) {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return uid;
    }
    // libplist reads the XML form of a UID as a one-entry dictionary.
    if (PLIST_IS_DICT(node) && plist_dict_get_size(node) == 1) {
        // The dictionary must have exactly one entry: {"CF$UID": 5} gives 5, while a dictionary
        // with a second key beside it is an ordinary one.
        plist_t value = plist_dict_get_item(node, "CF$UID");
        if (PLIST_IS_UINT(value)) {
            uint64_t uid = 0;
            plist_get_uint_val(value, &uid);
            return uid;
        }
    }
    return std::nullopt;
}

Expected<KeyedArchiveValue> KeyedUnarchiver::unarchive(std::string_view bytes, const KeyedArchiveClasses& allowed)
{
    // This local owns the parsed tree and must live until the call below returns, because the
    // unarchiver holds only plain node pointers into it.
    auto archive = PropertyListNode::parse(bytes);
    if (!archive)
        return makeUnexpected(invalid("not a keyed archive: " + archive.error().message));
    return unarchive(archive->get(), allowed);
}

Expected<KeyedArchiveValue> KeyedUnarchiver::unarchive(plist_t archive, const KeyedArchiveClasses& allowed)
{
    if (!PLIST_IS_DICT(archive))
        return makeUnexpected(invalid("not a keyed archive: the root is not a dictionary"));
    // A plain property list can also be a dictionary, so the archiver name has to match exactly
    // before the other keys are read.
    if (!isString(plist_dict_get_item(archive, "$archiver"), KeyedArchiver::kArchiverName))
        return makeUnexpected(invalid("not a keyed archive: no \"$archiver\""));
    plist_t objects = plist_dict_get_item(archive, "$objects");
    if (!PLIST_IS_ARRAY(objects) || plist_array_get_size(objects) == 0)
        return makeUnexpected(invalid("not a keyed archive: no \"$objects\""));
    plist_t top = plist_dict_get_item(archive, "$top");
    if (!PLIST_IS_DICT(top))
        return makeUnexpected(invalid("not a keyed archive: no \"$top\""));
    // Only the presence of a root reference is checked here; decodeUid checks its range. A root
    // reference of 0 is accepted and gives a null value.
    auto rootUid = uidOf(plist_dict_get_item(top, KeyedArchiver::kRootKey));
    if (!rootUid)
        return makeUnexpected(invalid("not a keyed archive: no root object"));
    KeyedUnarchiver unarchiver(objects, allowed);
    return unarchiver.decodeUid(*rootUid);
}

// m_inProgress gets one mark per table entry, sized from m_count, so m_count has to stay declared
// before it in the class. The table and the allowed classes are borrowed and must outlive the
// unarchiver.
KeyedUnarchiver::KeyedUnarchiver(plist_t objects, const KeyedArchiveClasses& allowed)
    : m_objects(objects), m_count(plist_array_get_size(objects)), m_allowed(allowed), m_inProgress(m_count, false)
{
}

// Adds first and compares afterwards, so exactly 250,000 values pass and the next one fails. The
// total never goes down, even if a value is dropped later.
Status KeyedUnarchiver::countValues(std::size_t count)
{
    m_decodedValues += count;
    if (m_decodedValues > kMaxDecodedValues)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::tooLarge, "archive decodes to too many values"));
    return {};
}

// Resolves one reference. The order of the checks matters: the range check guards the index into
// m_inProgress, and an entry that is already decoded is answered before the cycle and depth
// checks, since reusing it recurses no further.
Expected<KeyedArchiveValue> KeyedUnarchiver::decodeUid(std::uint64_t uid)
{
    if (uid >= m_count)
        return makeUnexpected(KeyedArchiveError::make(
            KeyedArchiveError::badReference,
            "reference " + std::to_string(uid) + " outside the object table of " + std::to_string(m_count)));
    // Index 0 is the archive's null. It is answered without looking at the entry, remembering it
    // or counting it.
    if (uid == 0)
        return KeyedArchiveValue();
    // Reuse is charged at the full remembered size. An array of three different plain strings has
    // size 4 (three strings and itself), so a second reference to it adds 4 more.
    if (auto it = m_decoded.find(uid); it != m_decoded.end()) {
        TRY(countValues(it->second.size));
        return it->second.value;
    }
    // The mark is set only while the entry is being decoded further up the call stack, so meeting
    // it again means the entry leads back to itself. Two siblings that share an entry don't trip
    // it, because the mark is cleared in between.
    if (m_inProgress[uid])
        return makeUnexpected(
            KeyedArchiveError::make(KeyedArchiveError::cycle, "object " + std::to_string(uid) + " contains itself"));
    // The root is entered at depth 0, so a chain of 256 entries decodes and the 257th is refused.
    if (m_depth >= kMaxDepth)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::tooLarge, "archive nested too deeply"));

    // Remembered before descending, so that the difference afterwards is what this entry and
    // everything below it was charged.
    std::size_t before = m_decodedValues;
    m_inProgress[uid] = true;
    ++m_depth;
    auto value = decodeEntry(plist_array_get_item(m_objects, static_cast<uint32_t>(uid)));
    // Depth and mark are restored before the error check, so they are balanced on failure too. A
    // failed entry is not remembered.
    --m_depth;
    m_inProgress[uid] = false;
    if (!value)
        return value;
    // The entry itself is counted after its contents and before its size is taken, so the size
    // includes it.
    TRY(countValues(1));
    // A shared model object costs nothing to hand out again; a copied collection costs its size.
    std::size_t size = value->type() == KeyedArchiveValue::Type::object ? 1 : m_decodedValues - before;
    m_decoded.emplace(uid, Decoded{*value, size});
    return value;
}

// Converts one table entry by its node kind. Scalars are copied out directly; only dictionaries
// can hold references, so the recursion goes on through decodeClassed alone.
Expected<KeyedArchiveValue> KeyedUnarchiver::decodeEntry(plist_t entry)
{
    switch (plist_get_node_type(entry)) {
    case PLIST_STRING:
        return KeyedArchiveValue(stringOf(entry));
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(entry, &number);
        // libplist hands out integers as unsigned 64-bit values; the cast restores negative ones,
        // so 18446744073709551615 becomes -1.
        return KeyedArchiveValue(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(entry, &number);
        return KeyedArchiveValue(number);
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(entry, &flag);
        return KeyedArchiveValue(flag != 0);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(entry, &length);
        auto begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return KeyedArchiveValue(bytes ? KeyedArchiveValue::Bytes(begin, begin + length) : KeyedArchiveValue::Bytes());
    }
    case PLIST_DATE:
        return KeyedArchiveValue(PropertyList::dateFromNode(entry));
    case PLIST_DICT: {
        // A reference has to lead to an object, not to another reference. Without this test the
        // XML form would go on to classNameOf and be reported as an object without "$class".
        if (uidOf(entry))
            return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::badReference,
                                                          "a reference stands in the object table"));
        auto className = TRY(classNameOf(entry));
        return decodeClassed(entry, className);
    }
    default:
        break;
    }
    return makeUnexpected(invalid("object table entry of an unexpected kind"));
}

// Reads only the "$classname" text of the class entry. The entry is fetched straight from the
// table instead of through decodeUid, so it is neither counted nor remembered as a value.
Expected<std::string> KeyedUnarchiver::classNameOf(plist_t entry)
{
    auto classUid = uidOf(plist_dict_get_item(entry, "$class"));
    if (!classUid)
        return makeUnexpected(invalid("object without \"$class\""));
    // 0 is refused as well, because the null entry can't describe a class.
    if (*classUid == 0 || *classUid >= m_count)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::badReference,
                                                      "class reference " + std::to_string(*classUid) +
                                                          " outside the object table"));
    plist_t classEntry = plist_array_get_item(m_objects, static_cast<uint32_t>(*classUid));
    plist_t className = PLIST_IS_DICT(classEntry) ? plist_dict_get_item(classEntry, "$classname") : nullptr;
    if (!PLIST_IS_STRING(className))
        return makeUnexpected(invalid("class entry without \"$classname\""));
    return stringOf(className);
}

Expected<KeyedArchiveValue::Array> KeyedUnarchiver::decodeReferences(plist_t entry, const char* key)
{
    plist_t references = plist_dict_get_item(entry, key);
    if (!PLIST_IS_ARRAY(references))
        return makeUnexpected(invalid(std::string("collection without \"") + key + "\""));
    KeyedArchiveValue::Array values;
    uint32_t count = plist_array_get_size(references);
    // Reserves at most 4096 slots up front; a longer list grows as its elements are decoded, so
    // its length alone doesn't decide the first allocation.
    values.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t index = 0; index < count; ++index) {
        auto uid = uidOf(plist_array_get_item(references, index));
        if (!uid)
            return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::badReference,
                                                          std::string("\"") + key + "\" holds a non-reference"));
        // The first element that fails ends the whole list; no partial array is returned.
        values.push_back(TRY(decodeUid(*uid)));
    }
    return values;
}

// Builds the value for a class name. The platform's classes are matched first, so an entry in the
// allowed set under one of those names is not consulted; any other name must be found there.
Expected<KeyedArchiveValue> KeyedUnarchiver::decodeClassed(plist_t entry, const std::string& className)
{
    if (isOneOf(className, {"NSDictionary", "NSMutableDictionary"})) {
        auto keys = TRY(decodeReferences(entry, "NS.keys"));
        auto objects = TRY(decodeReferences(entry, "NS.objects"));
        // Keys and objects are paired by position, so the lists must have equal length before the
        // loop indexes both.
        if (keys.size() != objects.size())
            return makeUnexpected(invalid("dictionary with unequal key and object counts"));
        KeyedArchiveValue::Dictionary dictionary;
        for (std::size_t index = 0; index < keys.size(); ++index) {
            const std::string* key = keys[index].stringValue();
            if (!key)
                return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::typeMismatch,
                                                              "dictionary key that is not a text"));
            // When a key repeats, the later pair wins: keys "a", "a" with objects 1, 2 give one
            // entry, "a" = 2.
            dictionary.insert_or_assign(*key, std::move(objects[index]));
        }
        return KeyedArchiveValue(std::move(dictionary));
    }
    if (isOneOf(className, {"NSArray", "NSMutableArray"}))
        return KeyedArchiveValue(TRY(decodeReferences(entry, "NS.objects")));
    if (isOneOf(className, {"NSString", "NSMutableString"})) {
        plist_t text = plist_dict_get_item(entry, "NS.string");
        if (!PLIST_IS_STRING(text))
            return makeUnexpected(invalid("text object without \"NS.string\""));
        return KeyedArchiveValue(stringOf(text));
    }
    if (isOneOf(className, {"NSData", "NSMutableData"})) {
        plist_t data = plist_dict_get_item(entry, "NS.data");
        if (!PLIST_IS_DATA(data))
            return makeUnexpected(invalid("data object without \"NS.data\""));
        // The bytes sit inline in this entry, so decodeEntry takes its data case and returns
        // without following a reference.
        return decodeEntry(data);
    }
    if (className == "NSDate") {
        plist_t time = plist_dict_get_item(entry, "NS.time");
        double seconds = 0;
        if (PLIST_IS_REAL(time))
            plist_get_real_val(time, &seconds);
        else if (!PLIST_IS_UINT(time))
            return makeUnexpected(invalid("date object without \"NS.time\""));
        else {
            uint64_t whole = 0;
            plist_get_uint_val(time, &whole);
            seconds = static_cast<double>(static_cast<std::int64_t>(whole));
        }
        // Beyond about 290,000 years the microseconds overflow; no stored date is anywhere near.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e12)
            return makeUnexpected(invalid("date out of range"));
        // At the limit, 9.0e12 seconds make 9.0e18 microseconds, still below the int64 maximum of
        // about 9.22e18. NaN needs the isfinite test, as it would pass the comparison. Rounding
        // goes to the nearest microsecond: 1.5 seconds become 1,500,000.
        return KeyedArchiveValue(
            PropertyList::dateFromMicrosecondsSinceReferenceDate(static_cast<std::int64_t>(std::llround(seconds * 1e6))));
    }
    if (className == "NSNull")
        return KeyedArchiveValue();

    const KeyedArchiveClasses::Decode* decode = m_allowed.find(className);
    if (!decode)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::classNotAllowed,
                                                      "class " + className + " is not allowed here"));
    // The decoder refers to this unarchiver, so objects nested in the model's fields count against
    // the same limits and are found in the same memo.
    KeyedArchiveDecoder decoder(*this, entry, className);
    auto object = (*decode)(decoder);
    if (!object)
        return makeUnexpected(std::move(object).error());
    // A decode function can succeed and still return an empty pointer; that becomes an error here,
    // so callers don't receive an object value with nothing in it.
    if (!*object)
        return makeUnexpected(invalid("class " + className + " decoded to nothing"));
    return KeyedArchiveValue(std::move(*object));
}

// KeyedArchiveDecoder

KeyedArchiveDecoder::KeyedArchiveDecoder(KeyedUnarchiver& unarchiver, plist_t entry, std::string className)
    : m_unarchiver(unarchiver), m_entry(entry), m_className(std::move(className))
{
}

// Callers pass the plain key; it is escaped here with the function KeyedArchiver provides. Null
// means the entry has no such field.
plist_t KeyedArchiveDecoder::field(std::string_view key) const
{
    return plist_dict_get_item(m_entry, KeyedArchiver::escapedKey(key).c_str());
}

Error KeyedArchiveDecoder::mismatch(std::string_view key, std::string_view expected) const
{
    return KeyedArchiveError::make(KeyedArchiveError::typeMismatch, m_className + ": field " + std::string(key) +
                                                                        " is not " + std::string(expected));
}

// Tells an absent field from a stored default, which the decode methods answer alike. A field that
// refers to the null entry counts as present.
bool KeyedArchiveDecoder::containsValue(std::string_view key) const
{
    return field(key) != nullptr;
}

// An absent field gives a null value, not an error. A value stored inline, such as a number, is
// refused; those are read with decodeBool, decodeInt64 and decodeDouble.
Expected<KeyedArchiveValue> KeyedArchiveDecoder::decodeObject(std::string_view key)
{
    plist_t node = field(key);
    if (!node)
        return KeyedArchiveValue();
    auto uid = KeyedUnarchiver::uidOf(node);
    if (!uid)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::badReference,
                                                      m_className + ": field " + std::string(key) +
                                                          " is not a reference"));
    return m_unarchiver.decodeUid(*uid);
}

// An absent field and a null reference both give an empty optional; a value of another type is an
// error. Plain string entries and NSString objects arrive here as the same kind of value.
Expected<std::optional<std::string>> KeyedArchiveDecoder::decodeString(std::string_view key)
{
    auto value = TRY(decodeObject(key));
    if (value.isNull())
        return std::optional<std::string>();
    if (auto text = value.stringValue())
        return std::optional<std::string>(*text);
    return makeUnexpected(mismatch(key, "a text"));
}

Expected<std::optional<KeyedArchiveValue::Date>> KeyedArchiveDecoder::decodeDate(std::string_view key)
{
    auto value = TRY(decodeObject(key));
    if (value.isNull())
        return std::optional<KeyedArchiveValue::Date>();
    if (auto date = value.dateValue())
        return std::optional<KeyedArchiveValue::Date>(*date);
    return makeUnexpected(mismatch(key, "a date"));
}

Expected<std::optional<KeyedArchiveValue::Bytes>> KeyedArchiveDecoder::decodeData(std::string_view key)
{
    auto value = TRY(decodeObject(key));
    if (value.isNull())
        return std::optional<KeyedArchiveValue::Bytes>();
    if (auto bytes = value.dataValue())
        return std::optional<KeyedArchiveValue::Bytes>(*bytes);
    return makeUnexpected(mismatch(key, "data"));
}

// Reads the value stored in the field itself, without a reference. Absent means false, and an
// integer counts as true unless it is 0.
Expected<bool> KeyedArchiveDecoder::decodeBool(std::string_view key)
{
    plist_t node = field(key);
    if (!node)
        return false;
    if (PLIST_IS_BOOLEAN(node)) {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return flag != 0;
    }
    if (PLIST_IS_UINT(node)) {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return number != 0;
    }
    return makeUnexpected(mismatch(key, "a boolean"));
}

// Absent means 0, and a boolean gives 0 or 1. A real is refused even when it is whole, so 3.0 is a
// mismatch.
Expected<std::int64_t> KeyedArchiveDecoder::decodeInt64(std::string_view key)
{
    plist_t node = field(key);
    if (!node)
        return std::int64_t(0);
    if (PLIST_IS_UINT(node)) {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return static_cast<std::int64_t>(number);
    }
    if (PLIST_IS_BOOLEAN(node)) {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return std::int64_t(flag != 0);
    }
    return makeUnexpected(mismatch(key, "an integer"));
}

Expected<double> KeyedArchiveDecoder::decodeDouble(std::string_view key)
{
    plist_t node = field(key);
    if (!node)
        return 0.0;
    if (PLIST_IS_REAL(node)) {
        double number = 0;
        plist_get_real_val(node, &number);
        return number;
    }
    if (PLIST_IS_UINT(node)) {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // The step through a signed integer keeps negative numbers: -2 arrives as
        // 18446744073709551614 and would otherwise become about 1.8e19. Integers beyond 2^53 may
        // be rounded.
        return static_cast<double>(static_cast<std::int64_t>(number));
    }
    return makeUnexpected(mismatch(key, "a number"));
}
