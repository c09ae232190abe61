/*
 * Prepares the display texts of one result row. make takes the name, times and author from the
 * entry's hit and the start path from its drive, and sends both date lines through formatted,
 * which works in the machine's local time zone.
 */
#include "Components/Search/SearchResultCellTexts.h"
#include "Common/CloudPath/CloudPath.h"
#include "Components/UIKit/Main/DriveRelativePath.h"

#include <ctime>

namespace {

std::string formatted(std::chrono::system_clock::time_point time, const char* format)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // A time that cannot be expressed as a local date gives an empty text.
    if (!localtime_r(&seconds, &local))
        return {};
    char buffer[64];
    // strftime returns 0 when the text does not fit, and the string is built from that length, so
    // the buffer is not read in that case.
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    std::string text(buffer, length);
    // "%e" and "%l" pad with a space; the date lines carry no padding.
    std::string collapsed;
    // Drops leading spaces and shortens runs to one: "Mar  5, 2024" becomes "Mar 5, 2024", and "
    // 9:05 AM" becomes "9:05 AM".
    for (char c : text)
        if (!(c == ' ' && (collapsed.empty() || collapsed.back() == ' ')))
            collapsed.push_back(c);
    return collapsed;
}

}  // namespace

std::string SearchResultCellTexts::relativeFolder(const std::string& path, const std::string& cloudStartPath)
{
    return CloudPath::parent(DriveRelativePath::rowPath(path, cloudStartPath));
}

SearchResultCellTexts SearchResultCellTexts::make(const SearchResultEntry& entry)
{
    SearchResultCellTexts texts;
    texts.name = entry.result().name();
    // An entry without a drive is shown against an empty start path.
    texts.folder = relativeFolder(entry.path(), entry.drive() ? entry.drive()->cloudStartPath : std::string());
    texts.datePrimary = formatted(entry.result().lastModified, "%b %e, %Y");
    texts.dateSecondary = formatted(entry.result().lastModified, "%l:%M %p");
    if (entry.result().owner) {
        texts.ownerFirstName = entry.result().owner->firstName;
        texts.ownerLastName = entry.result().owner->lastName;
    } else {
        // The name texts stay empty here; the flag tells this apart from an author whose names are
        // empty strings.
        texts.showsOwnerPlaceholder = true;
    }
    return texts;
}
