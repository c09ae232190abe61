/*
 * Parses the reply body and returns either the complete list, in the reply's order, or a single
 * error.
 */
#include "Components/Recents/RecentFile.h"

#include <nlohmann/json.hpp>

Expected<std::vector<RecentFile>> RecentFilesContainer::decode(const std::string& body)
{
    auto fail = [](const std::string& message) {
        return makeUnexpected(Error::make("com.orvane.recents.coding", 1,
                                          "The data couldn’t be read because it isn’t in the correct format: " + message));
    };
    // With false as the last argument, malformed JSON yields a discarded value instead of an
    // exception, and the next check turns it into an error.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("recentFiles") || !json["recentFiles"].is_array())
        return fail("no recentFiles list");
    std::vector<RecentFile> files;
    for (const auto& file : json["recentFiles"]) {
        // One bad entry fails the whole reply and drops the files read so far, whereas an empty
        // list is a valid result.
        if (!file.is_object() || !file.contains("path") || !file["path"].is_string() || !file.contains("entryId") ||
            !file["entryId"].is_string() || !file.contains("lastAccessedTimestamp") ||
            !file["lastAccessedTimestamp"].is_number())
            return fail("a recent file lacks path, entryId or lastAccessedTimestamp");
        // Read as a double, so whole and fractional numbers both work: 1500 becomes 1.5 seconds
        // after the clock's epoch.
        auto milliseconds = std::chrono::duration<double, std::milli>(file["lastAccessedTimestamp"].get<double>());
        files.push_back({file["path"].get<std::string>(), file["entryId"].get<std::string>(),
                         std::chrono::system_clock::time_point(
                             std::chrono::duration_cast<std::chrono::system_clock::duration>(milliseconds))});
    }
    return files;
}
