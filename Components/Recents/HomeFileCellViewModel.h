// What one row of the recents list shows: the file's name, the timestamp and folder texts (or the
// transfer's progress instead), and whether the row offers sharing on hover.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "Components/Recents/RecentsEntry.h"

// Value type.
struct HomeFileCellViewModel {
    enum class ProgressType : int { none = 0, determinate = 1, indeterminate = 2 };

    std::string name;           // last component of the drive-relative path
    std::string timestampText;  // "Waiting... |" or "<relative time> |"; empty in transfer
    std::string pathText;       // the drive-relative path without its last component; empty in transfer
    ProgressType progressType = ProgressType::none;
    double progress = 0;        // determinate only: transferred / total (0 for a total of 0)
    std::string progressText;   // "<total>" or "<transferred> / <total>"
    bool sharingEnabled = false;
    std::string imageName;      // the kind icon of the file's extension ("mime_pdf", ..., "mime_unknown")

    static HomeFileCellViewModel make(const RecentsEntry& entry, std::chrono::system_clock::time_point now);
    // A size in decimal units: GB and MB with one decimal, KB whole, at least "1.0 KB".
    static std::string sizeText(std::int64_t bytes);
    // "com.orvane.widget.status.waiting" of the "Widget" table.
    static const std::string& waitingText();
    // The kind icon's image name for a file name, by its extension in any letter case.
    static std::string imageNameForFile(const std::string& fileName);
};
