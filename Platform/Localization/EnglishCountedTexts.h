// The English table's entries for counted texts. Their defaults offer every form at once ("X file / files");
// the English entry picks the form that fits each count, and is written in the placeholders its caller
// fills (the same ones a translation of that key would carry).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace EnglishCountedTexts {

// The English entry of (table, key) with its forms chosen by `counts` (the text's counts in the order of its
// arguments), or nothing when the key is not a counted text or a count it chooses by was not given.
std::optional<std::string> text(std::string_view table, std::string_view key, std::span<const std::int64_t> counts);

// Chooses the forms of an entry: each "{N:one|other}" becomes `one` when the Nth count is 1, else `other`.
// Nothing when a choice is malformed or names a count that was not given.
std::optional<std::string> choose(std::string_view entry, std::span<const std::int64_t> counts);

}  // namespace EnglishCountedTexts
