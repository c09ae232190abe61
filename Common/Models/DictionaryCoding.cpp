// DictionaryEncoder, DictionaryDecoder and DecodeError: the dictionary check, dates and base64.
#include "Common/Models/DecodeError.h"
#include "Common/Models/DictionaryDecoder.h"
#include "Common/Models/DictionaryEncoder.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;

int alphabetIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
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
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (at + 1 < bytes.size())
            chunk |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size())
            chunk |= bytes[at + 2];
        text += kAlphabet[(chunk >> 18) & 63];
        text += kAlphabet[(chunk >> 12) & 63];
        text += at + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        text += at + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return text;
}

std::chrono::system_clock::time_point DictionaryDecoder::dateFromReferenceSeconds(double seconds)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds + kReferenceDateOffset)));
}

Expected<std::vector<std::uint8_t>> DictionaryDecoder::bytesFromBase64(const std::string& text)
{
    if (text.size() % 4 != 0)
        return makeUnexpected(DecodeError::decodingBase64Failed());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        int values[4];
        int padding = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[at + i];
            bool last = at + 4 == text.size();
            if (c == '=' && last && i >= 2 && (i == 3 || text[at + 3] == '=')) {
                values[i] = 0;
                ++padding;
                continue;
            }
            values[i] = padding > 0 ? -1 : alphabetIndex(c);
            if (values[i] < 0)
                return makeUnexpected(DecodeError::decodingBase64Failed());
        }
        std::uint32_t chunk = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(chunk));
    }
    return bytes;
}
