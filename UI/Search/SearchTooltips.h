// The hover tooltips of the search results: where a hit lives (its drive and full path, over the
// folder line of its file cell), which drive the searched location is (over the location's face, when it
// is the drive's start folder; else the drive and the folder as a path tooltip) and who last updated it (over the rest of the file cell): the item's
// name with the query's match shaded, and its author's line, which is left out when the hit has none.
#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "Components/Search/SearchResultEntry.h"

class QLabel;

// Main queue only.
class PathTooltipViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "PathTooltipViewController"; }
    static constexpr const char* kAccessibilityIdentifier = "PathTooltip";
    explicit PathTooltipViewController(QWidget* parent = nullptr);
    void configure(const Drive& drive, const std::string& path);
    std::string driveName() const;
    std::string path() const;

private:
    QLabel* m_domainLabel;
    QLabel* m_pathLabel;
};

// Main queue only. The drive a location is, when the location is the drive's start folder.
class DriveTooltipViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "DriveTooltipViewController"; }
    static constexpr const char* kAccessibilityIdentifier = "DriveTooltip";
    explicit DriveTooltipViewController(QWidget* parent = nullptr);
    void configure(const Drive& drive);
    std::string driveName() const;

private:
    QLabel* m_domainLabel;
};

// Main queue only.
class UpdatedByTooltipViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "UpdatedByTooltipViewController"; }
    static constexpr const char* kAccessibilityIdentifier = "UpdatedByTooltip";
    explicit UpdatedByTooltipViewController(QWidget* parent = nullptr);
    void configure(const SearchResultEntry& entry);
    // "First Last"; none when the hit has no owner (the author line is hidden then).
    const std::optional<std::string>& author() const { return m_author; }
    const std::string& name() const { return m_name; }
    bool showsAuthor() const;

private:
    QWidget* m_authorContent;
    QLabel* m_authorLabel;
    QLabel* m_nameLabel;
    std::optional<std::string> m_author;
    std::string m_name;
};
