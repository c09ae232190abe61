// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks), the one used everywhere: Basic
// credentials, event files, sealed data and encoded dictionary values. OpenSSL does the coding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Stateless; thread-safe.
class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // Nothing unless the text is strict padded base64: a multiple of four characters of the alphabet,
    // at most two "=" and only at the end, no white space.
    static std::optional<std::string> decode(std::string_view text);
};
