// DictionaryEncoder, DictionaryDecoder and DecodeError: the dictionary check, dates and base64.
#include "Common/Models/DecodeError.h"
#include "Common/Models/DictionaryDecoder.h"
#include "Common/Models/DictionaryEncoder.h"

#include "Platform/Text/Base64.h"

namespace {
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;
}

Error DecodeError::decodingBase64Failed()
{
    return Error::make(kDomain, kDecodingBase64Failed, "decodingBase64Failed",
                       {{Error::kLocalizedDescriptionKey, "Unable to decode base64 string"}});
}

Error DictionaryEncoder::notADictionary()
{
    return Error::make(kEncodeErrorDomain, kNotADictionary, "notADictionary");
}

Expected<nlohmann::json> DictionaryEncoder::dictionaryFrom(nlohmann::json json)
{
    if (json.is_object())
        return json;
    if (json.is_array())
        return makeUnexpected(notADictionary());
    return makeUnexpected(Error::make(kParseErrorDomain, kParseErrorCode,
                                      "JSON text did not start with array or object"));
}

double DictionaryEncoder::referenceDateSeconds(std::chrono::system_clock::time_point date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count() - kReferenceDateOffset;
}

std::string DictionaryEncoder::base64(const std::vector<std::uint8_t>& bytes)
{
    return Base64::encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::chrono::system_clock::time_point DictionaryDecoder::dateFromReferenceSeconds(double seconds)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds + kReferenceDateOffset)));
}

Expected<std::vector<std::uint8_t>> DictionaryDecoder::bytesFromBase64(const std::string& text)
{
    auto bytes = Base64::decode(text);
    if (!bytes)
        return makeUnexpected(DecodeError::decodingBase64Failed());
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}
