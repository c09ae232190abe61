// Label checks over ICU character properties.
#include "Components/DriveOperationCoordinators/DKDriveLabelValidator.h"

#include <string_view>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

DKDriveLabelValidator::DKDriveLabelValidator(std::int64_t maxByteLength) : m_maxByteLength(maxByteLength < 1 ? 1 : maxByteLength) {}

DKDriveLabelValidationResult DKDriveLabelValidator::isValid(const std::string& label) const
{
    if (static_cast<std::int64_t>(label.size()) > m_maxByteLength)
        return DKDriveLabelValidationResult::invalidLength;
    constexpr std::string_view kForbidden = "\b*\":?<>,|/\\";
    const auto* bytes = reinterpret_cast<const uint8_t*>(label.data());
    int32_t length = static_cast<int32_t>(label.size());
    int32_t offset = 0;
    bool first = true;
    if (length == 0)
        return DKDriveLabelValidationResult::invalidStructure;
    while (offset < length) {
        UChar32 character;
        U8_NEXT(bytes, offset, length, character);
        if (character < 0 || character == 0)
            return DKDriveLabelValidationResult::invalidStructure;  // not UTF-8, or a NUL
        if (first) {
            bool asciiDigit = character >= '0' && character <= '9';
            if (!asciiDigit && !u_isalpha(character))
                return DKDriveLabelValidationResult::invalidStructure;
            first = false;
        } else if (character < 128 && kForbidden.find(static_cast<char>(character)) != std::string_view::npos) {
            return DKDriveLabelValidationResult::invalidStructure;
        }
    }
    return DKDriveLabelValidationResult::valid;
}
