// Standard base64 with padding.
#include "CQRS/Base64.h"

#include <array>
#include <cstdint>

namespace cqrs {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeReverse()
{
    std::array<std::int8_t, 256> table{};
    for (auto& value : table)
        value = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kReverse = makeReverse();

}  // namespace

std::string base64Encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                          (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        text.push_back(kAlphabet[(n >> 18) & 63]);
        text.push_back(kAlphabet[(n >> 12) & 63]);
        text.push_back(kAlphabet[(n >> 6) & 63]);
        text.push_back(kAlphabet[n & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        text.push_back(kAlphabet[(n >> 18) & 63]);
        text.push_back(kAlphabet[(n >> 12) & 63]);
        text.append("==");
    } else if (rest == 2) {
        std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
        text.push_back(kAlphabet[(n >> 18) & 63]);
        text.push_back(kAlphabet[(n >> 12) & 63]);
        text.push_back(kAlphabet[(n >> 6) & 63]);
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t n = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                ++padding;
                n <<= 6;
                continue;
            }
            if (padding > 0)
                return std::nullopt;  // data after padding
            auto value = kReverse[static_cast<unsigned char>(c)];
            if (value < 0)
                return std::nullopt;
            n = (n << 6) | std::uint32_t(value);
        }
        bytes.push_back(char((n >> 16) & 0xFF));
        if (padding < 2)
            bytes.push_back(char((n >> 8) & 0xFF));
        if (padding < 1)
            bytes.push_back(char(n & 0xFF));
    }
    return bytes;
}

}  // namespace cqrs
