// The display names of installed applications, from their desktop entries (the files of the
// "applications" folders of the XDG data folders): the name a user knows a program by ("LibreOffice",
// "Text Editor"), found by the program that runs. A program is found by the name of its executable, by the
// program an entry's command starts (also through a link, as /usr/bin/libreoffice is), and a program that
// runs as "<name>.bin" under the entry's "<name>" (LibreOffice's soffice.bin). The entries are read at the
// first look-up and again after an hour.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/Mutex.h"

// Owner: the application provider. Thread-safe: all methods (m_mutex guards the index).
class DKDesktopEntryNames {
public:
    static constexpr auto kRereadInterval = std::chrono::hours(1);

    // The folders that hold desktop entries, most important first: $XDG_DATA_HOME/applications (or
    // ~/.local/share/applications), then each of $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
    static std::vector<std::filesystem::path> standardFolders();

    explicit DKDesktopEntryNames(std::vector<std::filesystem::path> folders = standardFolders());

    // The display name of the application whose program is at `programPath`; none when no entry names it.
    std::optional<std::string> nameForProgram(const std::string& programPath);

private:
    struct Entry {
        std::string name;
        bool plain = false;  // its command has no options: the application itself, not one of its modes
        int rank = 0;        // the folder's place: a lower rank wins
    };
    using Index = std::map<std::string, Entry>;  // program name -> entry
    Index read() const;

    // Set once in the constructor.
    const std::vector<std::filesystem::path> m_folders;
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::optional<Index> m_index GUARDED_BY(m_mutex);
    std::chrono::steady_clock::time_point m_readAt GUARDED_BY(m_mutex);
};
