// The lookup of a text with arguments in the tables of this folder: the table's text formatted with the
// arguments; the English default as it is when the table has no entry or its entry does not fit them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Components/Strings/PositionalFormatter.h"

std::string formattedText(std::string_view table, std::string_view key, std::string_view englishDefault,
                          const std::vector<FormatArgument>& arguments);
