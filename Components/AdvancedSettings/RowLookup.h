// The item of a table row as the pages look it up: a row of -1 (no row under the pointer) or past the
// end (a list that shrank meanwhile) gives none, so a late menu action or click does nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

template <typename Item>
std::optional<Item> rowItem(const std::vector<Item>& items, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= items.size())
        return std::nullopt;
    return items[static_cast<std::size_t>(row)];
}
