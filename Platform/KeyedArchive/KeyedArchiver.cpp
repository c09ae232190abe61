#include "Platform/KeyedArchive/KeyedArchiver.h"

#include <cmath>

#include "Platform/KeyedArchive/KeyedArchiveEncoder.h"
#include "Platform/KeyedArchive/KeyedArchiveError.h"

namespace {

plist_t stringArray(const std::vector<std::string>& texts)
{
    plist_t array = plist_new_array();
    for (const auto& text : texts)
        plist_array_append_item(array, plist_new_string(text.c_str()));
    return array;
}

bool holdsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

std::string KeyedArchiver::escapedKey(std::string_view key)
{
    return !key.empty() && key.front() == '$' ? "$" + std::string(key) : std::string(key);
}

KeyedArchiver::KeyedArchiver() : m_objects(plist_new_array())
{
    append(plist_new_string("$null"));
}

std::uint64_t KeyedArchiver::append(plist_t node)
{
    plist_array_append_item(m_objects.get(), node);
    return m_count++;
}

std::uint64_t KeyedArchiver::reserve()
{
    return append(plist_new_bool(0));
}

void KeyedArchiver::fill(std::uint64_t uid, plist_t node)
{
    // Frees the placeholder.
    plist_array_set_item(m_objects.get(), node, static_cast<uint32_t>(uid));
}

std::uint64_t KeyedArchiver::classReference(const std::string& className, const std::vector<std::string>& hierarchy)
{
    if (auto it = m_classes.find(className); it != m_classes.end())
        return it->second;
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "$classname", plist_new_string(className.c_str()));
    plist_dict_set_item(entry, "$classes", stringArray(hierarchy));
    auto uid = append(entry);
    m_classes.emplace(className, uid);
    return uid;
}

Expected<std::uint64_t> KeyedArchiver::encode(const KeyedArchiveValue& value, int depth)
{
    using Type = KeyedArchiveValue::Type;
    if (depth > kMaxDepth)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::tooLarge, "value nested too deeply"));
    switch (value.type()) {
    case Type::null:
        return 0;
    case Type::boolean:
        return append(plist_new_bool(*value.boolValue() ? 1 : 0));
    case Type::integer:
        return append(plist_new_uint(static_cast<uint64_t>(*value.integerValue())));
    case Type::real:
        return append(plist_new_real(*value.realValue()));
    case Type::string:
        if (holdsNul(*value.stringValue()))
            return makeUnexpected(
                KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "text holding a NUL character"));
        return append(plist_new_string(value.stringValue()->c_str()));
    case Type::data: {
        const auto& bytes = *value.dataValue();
        return append(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Type::date: {
        auto microseconds = PropertyList::microsecondsSinceReferenceDate(*value.dateValue());
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "NS.time", plist_new_real(static_cast<double>(microseconds) / 1e6));
        plist_dict_set_item(entry, "$class", plist_new_uid(classReference("NSDate", {"NSDate", "NSObject"})));
        return append(entry);
    }
    case Type::array: {
        auto uid = reserve();
        PropertyListNode references(plist_new_array());
        for (const auto& element : *value.arrayValue())
            plist_array_append_item(references.get(), plist_new_uid(TRY(encodeElement(element, depth + 1))));
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "NS.objects", references.release());
        plist_dict_set_item(entry, "$class", plist_new_uid(classReference("NSArray", {"NSArray", "NSObject"})));
        fill(uid, entry);
        return uid;
    }
    case Type::dictionary: {
        auto uid = reserve();
        PropertyListNode keys(plist_new_array());
        PropertyListNode objects(plist_new_array());
        for (const auto& [key, element] : *value.dictionaryValue()) {
            if (holdsNul(key))
                return makeUnexpected(
                    KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "key holding a NUL character"));
            plist_array_append_item(keys.get(), plist_new_uid(append(plist_new_string(key.c_str()))));
            plist_array_append_item(objects.get(), plist_new_uid(TRY(encodeElement(element, depth + 1))));
        }
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "NS.keys", keys.release());
        plist_dict_set_item(entry, "NS.objects", objects.release());
        plist_dict_set_item(entry, "$class",
                            plist_new_uid(classReference("NSDictionary", {"NSDictionary", "NSObject"})));
        fill(uid, entry);
        return uid;
    }
    case Type::object:
        return encodeModel(*value.objectValue(), depth);
    }
    return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "value has no archive form"));
}

Expected<std::uint64_t> KeyedArchiver::encodeElement(const KeyedArchiveValue& element, int depth)
{
    if (!element.isNull())
        return encode(element, depth);
    // Collections cannot hold the null reference: a null element is the platform's null object.
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "$class", plist_new_uid(classReference("NSNull", {"NSNull", "NSObject"})));
    return append(entry);
}

Expected<std::uint64_t> KeyedArchiver::encodeModel(const KeyedArchiveValue::Object& object, int depth)
{
    const KeyedArchivable* identity = object.get();
    if (auto it = m_models.find(identity); it != m_models.end())
        return it->second;
    if (m_modelsInProgress.contains(identity))
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::cycle,
                                                      "object of class " + object->archiveClassName() +
                                                          " contains itself"));
    auto className = object->archiveClassName();
    if (className.empty() || holdsNul(className))
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "invalid class name"));
    auto uid = reserve();
    m_modelsInProgress.insert(identity);
    PropertyListNode entry(plist_new_dict());
    {
        KeyedArchiveEncoder encoder(*this, entry.get(), depth);
        object->encodeWithCoder(encoder);
    }
    m_modelsInProgress.erase(identity);
    if (m_encoderError)
        return makeUnexpected(std::exchange(m_encoderError, std::nullopt).value());
    plist_dict_set_item(entry.get(), "$class", plist_new_uid(classReference(className, object->archiveClassHierarchy())));
    fill(uid, entry.release());
    m_models.emplace(identity, uid);
    return uid;
}

Expected<PropertyListNode> KeyedArchiver::archivedNode(const KeyedArchiveValue& root)
{
    KeyedArchiver archiver;
    auto rootUid = TRY(archiver.encode(root, 0));
    PropertyListNode archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string(kArchiverName));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(kVersion));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, kRootKey, plist_new_uid(rootUid));
    plist_dict_set_item(archive.get(), "$top", top);
    plist_dict_set_item(archive.get(), "$objects", archiver.m_objects.release());
    return archive;
}

Expected<std::string> KeyedArchiver::archivedData(const KeyedArchiveValue& root, PropertyList::Format format)
{
    auto archive = TRY(archivedNode(root));
    return archive.serialize(format);
}

// KeyedArchiveEncoder

KeyedArchiveEncoder::KeyedArchiveEncoder(KeyedArchiver& archiver, plist_t entry, int depth)
    : m_archiver(archiver), m_entry(entry), m_depth(depth)
{
}

void KeyedArchiveEncoder::setField(std::string_view key, plist_t node)
{
    if (key.empty() || holdsNul(key)) {
        plist_free(node);
        failWithError(KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "invalid field key"));
        return;
    }
    plist_dict_set_item(m_entry, KeyedArchiver::escapedKey(key).c_str(), node);
}

void KeyedArchiveEncoder::encodeObject(std::string_view key, const KeyedArchiveValue& value)
{
    if (hasFailed())
        return;
    auto uid = m_archiver.encode(value, m_depth + 1);
    if (!uid) {
        failWithError(std::move(uid).error());
        return;
    }
    setField(key, plist_new_uid(*uid));
}

void KeyedArchiveEncoder::encodeBool(std::string_view key, bool value)
{
    setField(key, plist_new_bool(value ? 1 : 0));
}

void KeyedArchiveEncoder::encodeInt64(std::string_view key, std::int64_t value)
{
    setField(key, plist_new_uint(static_cast<uint64_t>(value)));
}

void KeyedArchiveEncoder::encodeDouble(std::string_view key, double value)
{
    setField(key, plist_new_real(value));
}

void KeyedArchiveEncoder::failWithError(Error error)
{
    if (!m_archiver.m_encoderError)
        m_archiver.m_encoderError = std::move(error);
}

bool KeyedArchiveEncoder::hasFailed() const
{
    return m_archiver.m_encoderError.has_value();
}
