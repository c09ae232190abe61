#include "Platform/Text/JsonText.h"

namespace {

constexpr char32_t kEscapeBase = 0xF700;  // U+F700: escape mark; U+F780..U+F7FF: the bytes 0x80..0xFF

// Length of the valid UTF-8 sequence at `at`, or 0 when the bytes there are not one (overlong forms,
// surrogates and code points above U+10FFFF are invalid). `codePoint` receives the decoded value.
size_t sequenceLength(std::string_view bytes, size_t at, char32_t& codePoint)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendCodePoint(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool isEscapeRange(char32_t codePoint) { return codePoint == kEscapeBase || (codePoint >= 0xF780 && codePoint <= 0xF7FF); }

}  // namespace

bool isValidUTF8(std::string_view bytes)
{
    char32_t codePoint;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = sequenceLength(bytes, at, codePoint);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string validUTF8(std::string_view bytes)
{
    if (isValidUTF8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    char32_t codePoint;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = sequenceLength(bytes, at, codePoint);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++at;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string jsonText(const nlohmann::json& value, int indent)
{
    try {
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "null";  // only allocation failures are left; never let them leave here
    }
}

std::string losslessText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    char32_t codePoint;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = sequenceLength(bytes, at, codePoint);
        if (length == 0) {
            appendCodePoint(out, kEscapeBase + static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        if (isEscapeRange(codePoint))
            appendCodePoint(out, kEscapeBase);
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::string bytesFromLosslessText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    char32_t codePoint;
    bool escaped = false;
    for (size_t at = 0; at < text.size();) {
        size_t length = sequenceLength(text, at, codePoint);
        if (length == 0) {  // not produced by losslessText(): kept as it is
            out.push_back(text[at]);
            ++at;
            escaped = false;
            continue;
        }
        if (!escaped && codePoint == kEscapeBase) {
            escaped = true;
        } else if (!escaped && codePoint >= 0xF780 && codePoint <= 0xF7FF) {
            out.push_back(static_cast<char>(codePoint - kEscapeBase));
        } else {
            out.append(text.substr(at, length));
            escaped = false;
        }
        at += length;
    }
    if (escaped)
        appendCodePoint(out, kEscapeBase);  // a trailing mark stands for itself
    return out;
}

std::optional<nlohmann::json> parseJsonText(std::string_view text)
{
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}
