// ICU-backed Unicode helpers. ASCII text takes a fast path everywhere: it is its own NFC and NFD, and its
// full lower-case mapping and case folding are the ASCII ones.
#include "Common/Unicode/Unicode.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/stringoptions.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include "Platform/Text/JsonText.h"
#include <unicode/utf8.h>

namespace {

// ICU's root locale: case mapping must not follow the user's locale (a Turkish locale would map "I" to
// dotless "ı" and split keys that the rest of the system treats as one).
constexpr const char* kRootLocale = "";
constexpr UChar32 kCapitalSigma = 0x03A3;
constexpr UChar32 kCapitalIWithDotAbove = 0x0130;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

const icu::Normalizer2* normalizer(bool compose)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance =
        compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
}

std::string normalized(std::string_view text, bool compose)
{
    if (Unicode::isASCII(text) || !Unicode::isValidUTF8(text))
        return std::string(text);
    const icu::Normalizer2* instance = normalizer(compose);
    if (!instance)
        return std::string(text);
    icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    if (instance->isNormalizedUTF8(piece, status) && U_SUCCESS(status))
        return std::string(text);
    std::string result;
    result.reserve(text.size() + text.size() / 4);
    icu::StringByteSink<std::string> sink(&result);
    status = U_ZERO_ERROR;
    instance->normalizeUTF8(0, piece, sink, nullptr, status);
    return U_SUCCESS(status) ? result : std::string(text);
}

}  // namespace

bool Unicode::isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool Unicode::isValidUTF8(std::string_view text)
{
    return ::isValidUTF8(text);
}

std::string Unicode::lowercased(std::string_view text)
{
    // Outside the root locale's special cases (dotted capital I, whose lower case is two code points,
    // and capital sigma, whose lower case depends on the letters around it), the full lower-case
    // mapping of a code point is its simple mapping: map code point by code point and only hand text
    // with a special case to ICU.
    if (isASCII(text))
        return asciiLowercased(text);
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        if (bytes[offset] < 0x80) {
            result.push_back(asciiLower(static_cast<char>(bytes[offset])));
            ++offset;
            continue;
        }
        const int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) {
            result.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
            continue;
        }
        if (c == kCapitalSigma || c == kCapitalIWithDotAbove)
            return icuLowercased(text);
        const UChar32 lower = u_tolower(c);
        char encoded[U8_MAX_LENGTH];
        int32_t encodedLength = 0;
        U8_APPEND_UNSAFE(encoded, encodedLength, lower);
        result.append(encoded, static_cast<std::size_t>(encodedLength));
    }
    return result;
}

std::string Unicode::icuLowercased(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    icu::StringByteSink<std::string> sink(&result);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower(kRootLocale, 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                              sink, nullptr, status);
    return U_SUCCESS(status) ? result : asciiLowercased(text);
}

std::string Unicode::caseFolded(std::string_view text)
{
    if (isASCII(text))
        return asciiLowercased(text);
    std::string result;
    result.reserve(text.size());
    icu::StringByteSink<std::string> sink(&result);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                           sink, nullptr, status);
    return U_SUCCESS(status) ? result : asciiLowercased(text);
}

std::string Unicode::precomposed(std::string_view text) { return normalized(text, true); }

std::string Unicode::decomposed(std::string_view text) { return normalized(text, false); }

bool Unicode::equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Letter by letter, without lower-cased copies, while both are plain ASCII (nearly every path): an
    // ASCII letter's lower case is one letter whatever surrounds it, so a difference there, or one text
    // ending where the other goes on, is final. From the first other byte the lower-cased texts (whole:
    // a sigma's lower case depends on the letters before it) decide.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t index = 0; index < common; ++index) {
        const auto x = static_cast<unsigned char>(a[index]), y = static_cast<unsigned char>(b[index]);
        if (x >= 0x80 || y >= 0x80)
            return lowercased(a) == lowercased(b);
        if (x != y && asciiLower(static_cast<char>(x)) != asciiLower(static_cast<char>(y)))
            return false;
    }
    return a.size() == b.size();
}

std::string Unicode::lowercasedPrecomposed(std::string_view text)
{
    return precomposed(lowercased(text));
}

bool Unicode::isPrecomposed(std::string_view text)
{
    if (isASCII(text))
        return true;
    if (!isValidUTF8(text))
        return false;
    const icu::Normalizer2* instance = normalizer(true);
    if (!instance)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool result =
        instance->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    return U_SUCCESS(status) && result;
}

std::size_t Unicode::graphemeCount(std::string_view text)
{
    if (text.empty())
        return 0;
    if (!isValidUTF8(text))
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return text.size();
    std::unique_ptr<UText, decltype(&utext_close)> guard(utext, &utext_close);
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator)
        return text.size();
    iterator->setText(utext, status);
    if (U_FAILURE(status))
        return text.size();
    std::size_t count = 0;
    for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE; boundary = iterator->next())
        ++count;
    return count;
}
