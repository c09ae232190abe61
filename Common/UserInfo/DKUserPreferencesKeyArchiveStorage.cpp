// Reading and writing the preferences keyed archive.
#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"

#include "Common/DataStorage/DKKeyedArchiving.h"

namespace {
// Converts the preferences dictionary to a keyed archive and back, letting only plain values in on
// the way back. Reading unarchives, checks the root, then checks every nested value before
// converting to JSON, and the first step that fails ends it with an error. Writing wraps the
// converted dictionary in an array. Nothing is cached, so each read asks the archiver again.
Error preferencesError(const std::string& message) { return Error::make(DKUserPreferencesKeyArchiveStorage::kErrorDomain, -1, message); }

// True when the value holds only dictionaries, arrays, texts, numbers, booleans and data.
bool isPlain(const KeyedArchiveValue& value)
{
    using Type = KeyedArchiveValue::Type;
    switch (value.type()) {
    case Type::boolean:
    case Type::integer:
    case Type::real:
    case Type::string:
    case Type::data:
        return true;
    // An empty container passes, while one value of another kind, at whatever depth, makes the
    // whole dictionary fail.
    case Type::array:
        for (const auto& element : *value.arrayValue())
            if (!isPlain(element))
                return false;
        return true;
    case Type::dictionary:
        for (const auto& [key, element] : *value.dictionaryValue())
            if (!isPlain(element))
                return false;
        return true;
    default:
        return false;
    }
}
}  // namespace

DKUserPreferencesKeyArchiveStorage::DKUserPreferencesKeyArchiveStorage(std::filesystem::path path,
                                                                       std::shared_ptr<DKKeyedArchivingProtocol> archiving)
    : m_path(std::move(path)), m_archiving(archiving ? std::move(archiving) : std::make_shared<DKKeyedArchiving>())
{
}

Expected<nlohmann::json> DKUserPreferencesKeyArchiveStorage::read() const
{
    // No model classes are allowed: only the platform's plain value classes can be built.
    KeyedArchiveClasses plainValuesOnly;
    auto root = TRY(m_archiving->unarchiveObjectWithFile(m_path, plainValuesOnly));
    const auto* array = root.arrayValue();
    if (!array)
        return makeUnexpected(preferencesError("The preferences root is not an array"));
    if (array->empty())
        return makeUnexpected(preferencesError("Empty array in preferences"));
    // Calling front() relies on the emptiness check above. Elements after the first are ignored.
    const KeyedArchiveValue& dictionary = array->front();
    if (!dictionary.dictionaryValue() || !isPlain(dictionary))
        return makeUnexpected(preferencesError("The preferences are not a dictionary of plain values"));
    return dictionary.toJson();
}

Status DKUserPreferencesKeyArchiveStorage::write(const nlohmann::json& preferences)
{
    // A value that cannot be converted returns its error here, before the archiver is called, so
    // the stored file stays as it was.
    auto value = TRY(KeyedArchiveValue::fromJson(preferences));
    return m_archiving->archiveRootObject(KeyedArchiveValue::Array{std::move(value)}, m_path);
}
