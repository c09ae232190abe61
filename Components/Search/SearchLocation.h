// Where a search looks: one drive and a cloud folder of it. Two locations are one when they name the
// same drive object and their paths are equal without regard to letter case (one ICU case fold).
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"

// A value; immutable after construction.
struct SearchLocation {
    std::shared_ptr<Drive> drive;
    std::string path;

    SearchLocation(std::shared_ptr<Drive> drive, std::string path) : drive(std::move(drive)), path(std::move(path)) {}
    // The whole drive: its cloud start path.
    static SearchLocation withinDrive(std::shared_ptr<Drive> drive);
    // True when the path is the drive's start path (case folded).
    bool isDriveStart() const;

    friend bool operator==(const SearchLocation& left, const SearchLocation& right);
};
