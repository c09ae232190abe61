// A line-based configuration file of [section] headers and key=value lines, read whole into its sections
// in file order. Comment ("#...") and empty lines are dropped, and so are key-value lines before the
// first header. Keys and values are trimmed of blanks, tabs and carriage returns, so that files saved
// with CRLF line ends read the same as others.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

// One line of the file.
struct OVConfigDataItem {
    enum class Type : int { unknown = 0, comment = 1, section = 2, empty = 3, keyValue = 4 };
    Type type = Type::unknown;
    std::string sectionId;
    std::string key;
    std::string value;

    static OVConfigDataItem parseLineText(const std::string& line);
    // True for "yes", "true", "1", "enable", "enabled" in any letter case.
    bool valueAsBool() const;
    // "[TYPE] key: value", with the value of "proxyPassword" left out.
    std::string description() const;
};

struct OVConfigDataSection {
    std::string sectionId;
    std::vector<OVConfigDataItem> dataItems;
};

// Plain value, used on one thread.
struct OVConfigData {
    std::optional<std::string> configText;  // none when the file could not be read
    std::optional<Error> error;             // why the file could not be read
    std::vector<OVConfigDataSection> sections;

    // Never fails as a whole: a missing or unreadable file, or text that is not UTF-8, gives the error
    // and no sections.
    static OVConfigData readFile(const std::filesystem::path& path);
    static OVConfigData parseText(std::string text);

    // Reads the file into configText (or the error), then parses it.
    void read(const std::filesystem::path& path);
    // (Re)builds the sections from configText.
    void parse();
};
