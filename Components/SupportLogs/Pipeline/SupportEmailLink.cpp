#include "Components/SupportLogs/Pipeline/SupportEmailLink.h"

#include <cctype>

#include "Common/Unicode/Unicode.h"
#include "Platform/Text/PercentEncoding.h"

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

std::optional<std::string> encodedPart(const std::string& text)
{
    if (!Unicode::isValidUTF8(text))
        return std::nullopt;
    return percentEncoded(text, allowedInHost);
}

}  // namespace

std::optional<std::string> supportEmailLink(const std::string& supportAddress)
{
    if (supportAddress.empty())
        return std::nullopt;
    auto address = encodedPart(supportAddress);
    auto subject = encodedPart(kSubject);
    auto body = encodedPart("");
    if (!address || !subject || !body)
        return std::nullopt;
    return "mailto:" + *address + "?subject=" + *subject + "&body=" + *body;
}
