#include "Components/SupportLogs/Pipeline/SupportEmailLink.h"

#include <cctype>

#include "Common/Unicode/Unicode.h"

namespace {

constexpr const char* kSubject = "OrvaneConnect support request";

bool allowedInHost(unsigned char c)
{
    // Unreserved characters, sub-delimiters except the two that split a query, and the colon and
    // brackets of hosts.
    if (std::isalnum(c))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case ':': case '[': case ']':
        return true;
    default:
        return false;
    }
}

std::optional<std::string> percentEncoded(const std::string& text)
{
    if (!Unicode::isValidUTF8(text))
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (allowedInHost(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 15]);
        }
    }
    return encoded;
}

}  // namespace

std::optional<std::string> supportEmailLink(const std::string& supportAddress)
{
    if (supportAddress.empty())
        return std::nullopt;
    auto address = percentEncoded(supportAddress);
    auto subject = percentEncoded(kSubject);
    auto body = percentEncoded("");
    if (!address || !subject || !body)
        return std::nullopt;
    return "mailto:" + *address + "?subject=" + *subject + "&body=" + *body;
}
