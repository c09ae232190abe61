// Takes the application's entry out of the user's mimeapps.list: every association that names
// "com.orvane.OrvaneConnect.desktop" loses that entry, a line left without entries goes, and every other
// line (comments, other programs' defaults, unknown sections) stays byte for byte.
#pragma once

#include <string>

// Stateless.
class MimeAppsListCleaner {
public:
    // The list without the entry; unchanged text when it does not name the entry.
    static std::string withoutEntry(const std::string& list, const std::string& entryName);
};
