// Turns a redirect text into a URL: an already percent-encoded text is decoded first; a text that is not
// a URL as it stands (spaces, other characters a URL cannot hold) is percent-encoded with the characters
// a URL query allows and read again.
#pragma once

#include <optional>
#include <string>

// Stateless.
class URIParser {
public:
    // The URL's text, or none when even the encoded text is not a URL.
    static std::optional<std::string> parse(const std::string& text);
    // Whether the text is a URL as it stands: not empty, only the characters of URLs, every "%" followed
    // by two hexadecimal digits, and a well-formed scheme when it has one.
    static bool isURL(const std::string& text);
};

using OVURIParser = URIParser;
