// Unicode text helpers over ICU for UTF-8 std::string: the locale-independent lower-casing that every
// case-insensitive path key uses, case folding, canonical composition (NFC) and decomposition (NFD), and
// grapheme counts. Text that is not valid UTF-8 is never rejected: lower-casing passes ill-formed bytes
// through, and the normalization forms answer such text unchanged, so a path is never rewritten into one
// that names another file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Thread-safe: all functions (ICU's case mapping and normalizer instances are immutable once loaded).
class Unicode {
public:
    Unicode() = delete;

    // The full Unicode lower-case mapping (special casing included, so "İ" becomes "i̇" and a word-final
    // capital sigma becomes "ς"), independent of the process's locale. No normalization is applied.
    static std::string lowercased(std::string_view text);
    // The same mapping done entirely by ICU (the reference that lowercased() must agree with).
    static std::string icuLowercased(std::string_view text);
    // Full default case folding (so "ß" folds to "ss"); for comparisons that go beyond lower-casing.
    static std::string caseFolded(std::string_view text);
    // Canonical composition, normalization form C (precomposed letters).
    static std::string precomposed(std::string_view text);
    // Canonical decomposition, normalization form D (base letters followed by combining marks).
    static std::string decomposed(std::string_view text);
    // lowercased, then precomposed: a key under which all canonically equivalent spellings of any letter
    // case meet.
    static std::string lowercasedPrecomposed(std::string_view text);

    // Whether the two texts are the same once lowercased.
    static bool equalIgnoringCase(std::string_view a, std::string_view b);

    static bool isPrecomposed(std::string_view text);
    static bool isValidUTF8(std::string_view text);
    static bool isASCII(std::string_view text);
    // User-perceived characters (extended grapheme clusters); for invalid UTF-8, the byte count.
    static std::size_t graphemeCount(std::string_view text);
};
