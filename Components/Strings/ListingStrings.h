// The listing table ("Listing"): the text of a folder that cannot be listed.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class ListingStrings {
public:
    static constexpr const char* kTable = "Listing";

    static std::string unableToListDirectoryWithFolderName(const std::string& folderName);
};
