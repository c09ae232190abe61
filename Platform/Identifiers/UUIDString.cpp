#include "Platform/Identifiers/UUIDString.h"

#include <sys/random.h>

#include <cctype>
#include <cstring>
#include <random>

namespace {

std::mt19937_64& labelGenerator()
{
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    return generator;
}

std::string uuidText(unsigned char (&bytes)[16])
{
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 15]);
    }
    return text;
}

}  // namespace

std::string makeUUIDString()
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        thread_local std::mt19937_64 fallback{std::random_device{}()};
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(fallback());
    }
    return uuidText(bytes);
}

std::string makeLabelUUIDString()
{
    const std::uint64_t words[2] = {randomLabelNumber(), randomLabelNumber()};
    unsigned char bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    return uuidText(bytes);
}

std::uint64_t randomLabelNumber()
{
    return labelGenerator()();
}

bool isUUIDString(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        if (dash ? text[index] != '-' : !std::isxdigit(static_cast<unsigned char>(text[index])))
            return false;
    }
    return true;
}
