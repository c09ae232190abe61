// The one key-folding rule of every case-insensitive collection: the full Unicode lower-case mapping,
// independent of locale, with a choice of how canonically equivalent spellings (a precomposed letter
// against a letter followed by a combining mark) compare.
#pragma once

#include <string>
#include <string_view>

// Whether two keys that are canonically equivalent Unicode sequences but differ in code points name one
// entry. The foundation's collections keep them apart (`distinct`); the locking engine joins them
// (`equal`), since a lock taken under one spelling of a path must be found under the other.
enum class CanonicalEquivalence { distinct, equal };

const char* toString(CanonicalEquivalence equivalence);

// Thread-safe: all functions.
class CaseInsensitiveKey {
public:
    CaseInsensitiveKey() = delete;

    // The key under which an entry is stored: lower-cased and, for `equal`, also precomposed (NFC).
    // Nothing else changes: no trimming, no case folding beyond lower-casing ("ß" stays and does not
    // meet "ss"), no change of path separators.
    static std::string fold(std::string_view key, CanonicalEquivalence equivalence);
};
