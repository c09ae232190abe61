#include "Modules/Networking/Internal/URLLoading/SecretMasking.h"

#include <algorithm>
#include <cctype>

namespace {
std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

// Splits "a=b&c=d" and calls the visitor with (name start, name end, value start, value end).
template <typename Visitor>
void forEachItem(std::string_view text, Visitor visitor)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view item = text.substr(start, end - start);
        size_t equals = item.find('=');
        std::string_view name = equals == std::string_view::npos ? item : item.substr(0, equals);
        visitor(name, start, end, equals == std::string_view::npos ? end : start + equals + 1);
        start = end + 1;
    }
}

std::string percentDecoded(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            result.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}
}

bool isSecretHeaderName(const std::string& name)
{
    auto lower = lowered(name);
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" ||
           lower == "set-cookie" || contains(lower, "token") || contains(lower, "password");
}

bool isSecretParameterName(const std::string& name)
{
    if (name == "auth_code" || name == "authCode")
        return true;
    auto lower = lowered(name);
    return contains(lower, "password") || contains(lower, "secret") || contains(lower, "token");
}

nlohmann::json maskSecretParameters(const nlohmann::json& parameters)
{
    if (!parameters.is_object())
        return parameters;
    nlohmann::json result = nlohmann::json::object();
    for (const auto& [key, value] : parameters.items()) {
        if (isSecretParameterName(key))
            result[key] = kMaskedSecret;
        else if (value.is_object())
            result[key] = maskSecretParameters(value);
        else
            result[key] = value;
    }
    return result;
}

bool formTextHasSecret(std::string_view text)
{
    bool found = false;
    forEachItem(text, [&](std::string_view name, size_t, size_t, size_t) {
        std::string decoded = percentDecoded(name);
        // Array and nested keys ("a[b]") are judged by their outer name and by the whole.
        std::string outer = decoded.substr(0, decoded.find('['));
        if (isSecretParameterName(decoded) || isSecretParameterName(outer))
            found = true;
    });
    return found;
}

std::string maskSecretsInURL(const std::string& url)
{
    size_t question = url.find('?');
    if (question == std::string::npos)
        return url;
    size_t fragment = url.find('#', question);
    std::string_view query(url.data() + question + 1,
                           (fragment == std::string::npos ? url.size() : fragment) - question - 1);
    std::string result = url.substr(0, question + 1);
    bool first = true;
    forEachItem(query, [&](std::string_view name, size_t start, size_t end, size_t valueStart) {
        if (!first)
            result.push_back('&');
        first = false;
        std::string decoded = percentDecoded(name);
        std::string outer = decoded.substr(0, decoded.find('['));
        if ((isSecretParameterName(decoded) || isSecretParameterName(outer)) && valueStart < end) {
            result.append(query.substr(start, valueStart - start));
            result.append(kMaskedSecret);
        } else {
            result.append(query.substr(start, end - start));
        }
    });
    if (fragment != std::string::npos)
        result.append(url.substr(fragment));
    return result;
}
