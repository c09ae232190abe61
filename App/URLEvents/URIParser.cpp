/*
 * Turns text into a URL in at most two tries. parse() undoes percent-encoding, keeps the raw text
 * when that fails, and tests the outcome with isURL(). If that refuses it, queryEncoded() encodes
 * the same text and isURL() decides again.
 */
#include "App/URLEvents/URIParser.h"

#include <cctype>
#include <string_view>

#include "Common/Unicode/Unicode.h"

namespace {

constexpr std::string_view kURLCharacters = "-._~:/?#[]@!$&'()*+,;=%";
// The characters a URL query holds unencoded ("%" is encoded).
constexpr std::string_view kQueryAllowed = "-._~!$&'()*+,;=:@/?";

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// None when a "%" is not followed by two hexadecimal digits or the bytes are not UTF-8.
std::optional<std::string> percentDecoded(const std::string& text)
{
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        // In "a%2" the "%" stands at index 1, and 1 + 2 is not below the size 3, so decoding fails
        // before a digit past the end is read.
        if (index + 2 >= text.size() || !isHex(text[index + 1]) || !isHex(text[index + 2]))
            return std::nullopt;
        decoded.push_back(static_cast<char>(std::stoi(text.substr(index + 1, 2), nullptr, 16)));
        index += 2;
    }
    // Checked on the whole text, because one character may come from several escapes: "%C3%A9" is
    // valid only as a pair.
    if (!Unicode::isValidUTF8(decoded))
        return std::nullopt;
    return decoded;
}

std::string queryEncoded(const std::string& text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        // The 0x80 bound keeps bytes of multi-byte characters encoded even under a locale whose
        // isalnum() accepts them.
        if (std::isalnum(c) && c < 0x80)
            encoded.push_back(static_cast<char>(c));
        else if (kQueryAllowed.find(static_cast<char>(c)) != std::string_view::npos)
            encoded.push_back(static_cast<char>(c));
        else {
            encoded.push_back('%');
            encoded.push_back(kDigits[c >> 4]);
            encoded.push_back(kDigits[c & 15]);
        }
    }
    return encoded;
}

}  // namespace

bool URIParser::isURL(const std::string& text)
{
    if (text.empty())
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        auto c = static_cast<unsigned char>(text[index]);
        if (c >= 0x80 || (!std::isalnum(c) && kURLCharacters.find(static_cast<char>(c)) == std::string_view::npos))
            return false;
        if (c == '%' && (index + 2 >= text.size() || !isHex(text[index + 1]) || !isHex(text[index + 2])))
            return false;
    }
    // A scheme, when the text has one before its first "/", "?" or "#", starts with a letter and holds
    // letters, digits, "+", "-" and "." only.
    auto colon = text.find(':');
    // Without "/", "?" or "#" the search gives npos, so a colon anywhere then ends a scheme.
    // "/a:b" has none, while "1a:b" is refused for its leading digit.
    if (colon != std::string::npos && colon < text.find_first_of("/?#")) {
        if (colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
            return false;
        for (std::size_t index = 1; index < colon; ++index) {
            char c = text[index];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
                return false;
        }
    }
    return true;
}

std::optional<std::string> URIParser::parse(const std::string& text)
{
    // "a%20b" becomes "a b", which isURL() refuses, and is encoded back to "a%20b". "100%" cannot
    // be decoded, stays as it is and ends as "100%25".
    auto decoded = percentDecoded(text).value_or(text);
    if (isURL(decoded))
        return decoded;
    auto encoded = queryEncoded(decoded);
    if (isURL(encoded))
        return encoded;
    return std::nullopt;
}
