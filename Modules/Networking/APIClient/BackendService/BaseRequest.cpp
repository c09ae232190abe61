#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Platform/Text/PercentEncoding.h"

namespace {
// Characters a path segment keeps as they are (RFC 3986 pchar without the percent sign).
bool keptInSegment(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    return std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string escapeSegment(std::string_view segment)
{
    return percentEncoded(segment, keptInSegment);
}
}

std::string methodText(HTTPMethod method)
{
    switch (method) {
    case HTTPMethod::get: return "GET";
    case HTTPMethod::post: return "POST";
    case HTTPMethod::delete_: return "DELETE";
    case HTTPMethod::head: return "HEAD";
    }
    return "GET";
}

std::string itemTypeText(ItemType type)
{
    return type == ItemType::folder ? "FOLDER" : "FILE";
}

std::string remoteActionStatusText(RemoteActionStatus status)
{
    switch (status) {
    case RemoteActionStatus::acknowledged: return "ACK";
    case RemoteActionStatus::success: return "SUCCESS";
    case RemoteActionStatus::failure: return "FAILURE";
    }
    return "ACK";
}

BaseRequest::BaseRequest(std::string className, Fields fields)
    : m_className(std::move(className)), m_fields(std::move(fields))
{
    m_encodedEndpoint = m_fields.encodedEndpoint ? *m_fields.encodedEndpoint : escapedPath(m_fields.endpoint);
}

std::expected<nlohmann::json, ResponseError> BaseRequest::parse(const Bytes& data) const
{
    return parseBody(data);
}

std::expected<nlohmann::json, ResponseError> BaseRequest::parseBody(const Bytes& data)
{
    if (data.empty())
        return nlohmann::json::object();
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(data);
    } catch (const nlohmann::json::exception& exception) {
        Error reader = Error::make("JSONReaderError", 3840, exception.what());
        reader.userInfo[Error::kLocalizedDescriptionKey] = "The data couldn't be read because it isn't in the correct format.";
        return std::unexpected(ResponseError::malformedJSON(std::move(reader)));
    }
    if (value.is_object())
        return value;
    if (value.is_array()) {
        bool allObjects = true;
        for (const auto& element : value)
            allObjects = allObjects && element.is_object();
        if (allObjects)
            return nlohmann::json{{"payload", value}};
    }
    return std::unexpected(ResponseError::malformedJSON(ResponseError::unsupportedJSONFormat(value).asError()));
}

std::string BaseRequest::description() const
{
    return "<" + m_className + " " + methodText(m_fields.method) + " " + m_fields.endpoint + ">";
}

std::string BaseRequest::pathHeaderValue(const std::string& cloudPath)
{
    static constexpr std::string_view kKept = "!#$&'()*+,-./:;=?@[]_~";
    if (std::all_of(cloudPath.begin(), cloudPath.end(), [](char c) { return static_cast<unsigned char>(c) < 128; })) {
        // Plain ASCII, as most paths are: lower case and composed already once ASCII letters are lowered,
        // and only ASCII letters and digits are letters or numbers. The same result as below, without ICU.
        std::string result;
        result.reserve(cloudPath.size());
        for (char c : cloudPath) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 'A' && byte <= 'Z')
                result += static_cast<char>(byte - 'A' + 'a');
            else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
                result += c;
            else if (kKept.find(c) != std::string_view::npos)
                result += c;
            else
                appendPercentEscaped(result, byte);
        }
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(cloudPath);
    text.toLower(icu::Locale::getRoot());
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString composed = U_SUCCESS(status) ? nfc->normalize(text, status) : text;
    if (U_FAILURE(status))
        composed = text;
    std::string result;
    for (int32_t index = 0; index < composed.length();) {
        UChar32 c = composed.char32At(index);
        index += U16_LENGTH(c);
        std::string utf8;
        icu::UnicodeString(c).toUTF8String(utf8);
        int8_t category = static_cast<int8_t>(u_charType(c));
        uint32_t mask = U_MASK(category);
        bool alphanumeric = (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        if (alphanumeric || (c < 128 && kKept.find(static_cast<char>(c)) != std::string_view::npos)) {
            result += utf8;
        } else {
            for (unsigned char byte : utf8)
                appendPercentEscaped(result, byte);
        }
    }
    return result;
}

HeaderMap BaseRequest::pathHeader(const std::string& cloudPath)
{
    return {{"X-Orvane-Path", pathHeaderValue(cloudPath)}};
}

std::string BaseRequest::escapedPath(const std::string& path)
{
    std::string result;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        result += escapeSegment(std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos
                                                                                                : slash - start));
        if (slash == std::string::npos)
            break;
        result.push_back('/');
        start = slash + 1;
    }
    return result;
}

std::string BaseRequest::escapedSegment(const std::string& text)
{
    return escapeSegment(text);
}

std::set<int> BaseRequest::clientErrors(std::initializer_list<int> except)
{
    std::set<int> codes;
    for (int code = 400; code <= 499; ++code)
        codes.insert(code);
    for (int code : except)
        codes.erase(code);
    return codes;
}

BaseRetryRequest::BaseRetryRequest(std::string className, Fields fields, const OVRetryPolicyProtocol& policy)
    : BaseRequest(std::move(className), std::move(fields)), m_policy(policy)
{
}

bool BaseRetryRequest::retry(const URLResponse* response, const std::optional<Error>& error)
{
    bool answer = m_policy.shouldRetry(m_retryCount, error, response);
    if (answer)
        ++m_retryCount;
    return answer;
}
