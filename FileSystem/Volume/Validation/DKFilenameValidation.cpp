/*
 * Judges a name in steps that each can only refuse: blank text, reserved characters, bad ends,
 * then a scan of the decoded UTF-8 code points. Whole paths are first cut to their last component,
 * so parent folders are not judged. The scan answers true for a rejected character, the opposite
 * of the name check, which is why its result is negated.
 */
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "Common/CloudPath/CloudPath.h"

#include <regex>

namespace {

bool rejected(char32_t codePoint)
{
    return codePoint <= 0x1F || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F) ||
           codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x21B9 || codePoint == 0x21E4 ||
           codePoint == 0x21E5 || codePoint == 0x2409 || codePoint == 0x240B || codePoint == 0xFFFE ||
           codePoint == 0xFFFF || (codePoint >= 0x1D000 && codePoint <= 0x1F77F);
}

// The code point at `index` and its length in bytes; none for a byte that does not start a valid sequence.
std::optional<std::pair<char32_t, size_t>> decode(const std::string& text, size_t index)
{
    auto byte = static_cast<unsigned char>(text[index]);
    // The high bits of the first byte give the length; 0 marks a continuation byte or another byte
    // that cannot start a sequence. Example: E2 80 A8 has length 3 and starts with value 2, which
    // grows to 0x80 and then to 0x2028, a rejected separator.
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    // Keeps the loop below from reading past the end when the text stops in the middle of a
    // sequence.
    if (length == 0 || index + length > text.size())
        return std::nullopt;
    char32_t value = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
    for (size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[index + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    return std::make_pair(value, length);
}

std::string trimmedSpaces(const std::string& text)
{
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool DKProhibitedUnicodesValidator::validatePath(const std::string& text)
{
    for (size_t index = 0; index < text.size();) {
        auto decoded = decode(text, index);
        if (!decoded) {
            // Moves on by one byte only, so that a valid character right after a stray byte is
            // still examined.
            ++index;
            continue;
        }
        if (rejected(decoded->first))
            return true;
        index += decoded->second;
    }
    return false;
}

bool DKFilenameValidation::fileNameValid(const std::string& name)
{
    if (trimmedSpaces(name).empty())
        return false;
    // In this ordinary string literal "\b" is the backspace character, not a word boundary as in a
    // regex.
    if (name.find_first_of(std::string("\b*?/\\:<>\"|")) != std::string::npos)
        return false;
    static const std::regex kBadEnds(R"((?:\s.+)|(?:.+\s$)|(?:.+\.$))");
    if (std::regex_match(name, kBadEnds))
        return false;
    return !DKProhibitedUnicodesValidator::validatePath(name);
}

bool DKFilenameValidation::validateFilename(const std::string& cloudPath)
{
    return fileNameValid(CloudPath::lastComponent(cloudPath));
}
