#include "Locking/LockingJsonReader.h"

namespace locking {

Error LockingDecodingError::make(Code code, const std::string& key)
{
    switch (code) {
    case keyNotFound:
        return Error::make(kDomain, code, "No value associated with key \"" + key + "\"");
    case typeMismatch:
        return Error::make(kDomain, code, "Value of wrong type for key \"" + key + "\"");
    case valueNotFound:
        return Error::make(kDomain, code, "Null value for key \"" + key + "\"");
    }
    return Error::make(kDomain, code, "Undecodable value for key \"" + key + "\"");
}

Expected<const nlohmann::json*> LockingJsonReader::member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, key));
    auto position = object.find(key);
    if (position == object.end())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::keyNotFound, key));
    if (position->is_null())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::valueNotFound, key));
    return &*position;
}

Expected<std::string> LockingJsonReader::text(const nlohmann::json& object, const char* key)
{
    auto value = TRY(member(object, key));
    if (!value->is_string())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, key));
    return value->get<std::string>();
}

Expected<double> LockingJsonReader::number(const nlohmann::json& object, const char* key)
{
    auto value = TRY(member(object, key));
    if (!value->is_number())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, key));
    return value->get<double>();
}

Expected<const nlohmann::json*> LockingJsonReader::object(const nlohmann::json& object, const char* key)
{
    auto value = TRY(member(object, key));
    if (!value->is_object())
        return makeUnexpected(LockingDecodingError::make(LockingDecodingError::typeMismatch, key));
    return value;
}

}  // namespace locking
