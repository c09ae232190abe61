// Percent-encoding for URLs: each byte that the caller's test does not keep becomes "%XX" (upper-case
// hexadecimal). The caller's test says which characters a URL part keeps (a path segment, a query, ...).
#pragma once

#include <string>
#include <string_view>

inline void appendPercentEscaped(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
}

// `kept`: a callable taking an unsigned char and answering whether the byte stays as it is.
template <typename Kept>
std::string percentEncoded(std::string_view text, Kept kept)
{
    std::string result;
    result.reserve(text.size());
    for (unsigned char byte : text) {
        if (kept(byte))
            result.push_back(static_cast<char>(byte));
        else
            appendPercentEscaped(result, byte);
    }
    return result;
}
