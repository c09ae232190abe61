// What the result table's cells show of a row: the name, its folder relative to the drive's start path,
// the two date lines and the two author lines.
#pragma once

#include <string>

#include "Components/Search/SearchResultEntry.h"

struct SearchResultCellTexts {
    std::string name;
    std::string folder;         // relative to the drive's start path; "/" directly in it
    std::string datePrimary;    // "MMM d, yyyy" in local time
    std::string dateSecondary;  // "h:mm a"
    std::string ownerFirstName;
    std::string ownerLastName;
    bool showsOwnerPlaceholder = false;

    static SearchResultCellTexts make(const SearchResultEntry& entry);
    // The folder of a result path shown relative to the start path: "/Shared/Team/a.docx" in "/Shared"
    // gives "/Team"; in "/" it gives "Shared/Team"; outside the start path (by whole components, so
    // "/SharedB/a.docx" is outside "/Shared") the full folder.
    static std::string relativeFolder(const std::string& path, const std::string& cloudStartPath);
};
