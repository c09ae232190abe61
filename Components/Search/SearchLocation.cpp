/*
 * Builds the location that covers a whole drive and compares locations, folding both paths so that
 * letter case does not matter.
 */
#include "Components/Search/SearchLocation.h"

#include "Common/Unicode/Unicode.h"

SearchLocation SearchLocation::withinDrive(std::shared_ptr<Drive> drive)
{
    // The path is copied before the drive is moved away below; a null drive gives an empty path.
    std::string path = drive ? drive->cloudStartPath : std::string();
    return SearchLocation(std::move(drive), std::move(path));
}

bool SearchLocation::isDriveStart() const
{
    return drive && Unicode::caseFolded(path) == Unicode::caseFolded(drive->cloudStartPath);
}

bool operator==(const SearchLocation& left, const SearchLocation& right)
{
    return left.drive == right.drive && Unicode::caseFolded(left.path) == Unicode::caseFolded(right.path);
}
