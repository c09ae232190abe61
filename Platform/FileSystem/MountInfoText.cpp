/*
 * Decodes octal escapes in one pass, copying all other characters through.
 */
#include "Platform/FileSystem/MountInfoText.h"

std::string MountInfoText::unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t index = 0; index < field.size(); ++index) {
        // The bound ensures that three characters follow the backslash. For "\040" the sum is 0*64
        // + 4*8 + 0 = 32, a blank.
        if (field[index] == '\\' && index + 3 < field.size()) {
            auto digits = field.substr(index + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                text.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                index += 3;
                continue;
            }
        }
        text.push_back(field[index]);
    }
    return text;
}
