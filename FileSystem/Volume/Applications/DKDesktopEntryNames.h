// The display names of installed applications, from their desktop entries (the files of the
// "applications" folders of the XDG data folders): the name a user knows a program by ("LibreOffice",
// "Text Editor"), found by the program that runs. A program is found by the name of its executable, by the
// program an entry's command starts (also through a link, as /usr/bin/libreoffice is), and a program that
// runs as "<name>.bin" under the entry's "<name>" (LibreOffice's soffice.bin). The entries are read once,
// when the object is made: the daemon makes it before it mounts, since a folder of the search (a data
// folder, a folder of PATH) could lie on its own volume, whose requests a look-up must never wait for.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>


// Owner: the application provider. Thread-safe: immutable after construction.
class DKDesktopEntryNames {
public:
    // The folders that hold desktop entries, most important first: $XDG_DATA_HOME/applications (or
    // ~/.local/share/applications), then each of $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
    static std::vector<std::filesystem::path> standardFolders();

    explicit DKDesktopEntryNames(std::vector<std::filesystem::path> folders = standardFolders());

    // The display name of the application whose program is at `programPath`; none when no entry names it.
    std::optional<std::string> nameForProgram(const std::string& programPath) const;

private:
    struct Entry {
        std::string name;
        bool plain = false;  // its command has no options: the application itself, not one of its modes
        int rank = 0;        // the folder's place: a lower rank wins
    };
    using Index = std::map<std::string, Entry>;  // program name -> entry
    static Index read(const std::vector<std::filesystem::path>& folders);

    // Set once in the constructor.
    const Index m_index;
};
