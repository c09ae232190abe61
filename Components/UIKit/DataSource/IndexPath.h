// The position of a table row: its section, the entry's index within the section (0 for the header row),
// the flat row number of the table view, and whether it is the section's header row or an item row.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

struct IndexPath {
    enum class Kind : int { header = 0, item = 1 };

    int row = 0;
    int section = 0;
    int flatRow = 0;
    Kind kind = Kind::item;

    // 0 header, 1 item, none otherwise.
    static std::optional<Kind> kindFromRawValue(int value)
    {
        if (value == 0)
            return Kind::header;
        if (value == 1)
            return Kind::item;
        return std::nullopt;
    }
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

template <>
struct std::hash<IndexPath> {
    std::size_t operator()(const IndexPath& path) const noexcept
    {
        std::size_t seed = 0;
        for (std::size_t value : {std::hash<int>()(path.row), std::hash<int>()(path.flatRow),
                                  std::hash<int>()(path.section), std::hash<int>()(static_cast<int>(path.kind))})
            seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

// What a table view controller asks a data source without knowing its entry type.
class SectionedTableViewDataSource {
public:
    virtual ~SectionedTableViewDataSource() = default;
    // None when the row lies beyond the last section.
    virtual std::optional<IndexPath> indexPathForRow(int row) const = 0;
};
