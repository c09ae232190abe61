// The create table ("Create"): the texts of refused creations of files and folders.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class CreateStrings {
public:
    static constexpr const char* kTable = "Create";

    static std::string itemCreateFailedForFilename(const std::string& fileName);
    static const std::string& fileUnableToCreateInShared();
    static const std::string& fileUnableToCreateInPrivate();
    static const std::string& folderUnableToCreateInPrivate();
    // The item name first, the parent folder's name second.
    static std::string itemUnableToCreateWithItemName(const std::string& itemName, const std::string& parentFolder);
};
