// NFC through ICU's normalizer.
#include "Common/Models/Precomposed.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

std::string precomposed(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr)
        return text;
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString normalized = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    std::string result;
    normalized.toUTF8String(result);
    return result;
}
