// Writes the stand-in office program's and browser's desktop entries into an applications folder, and
// a mimeapps.list that makes them the defaults of the Office types and of https addresses, with the
// folder's MIME index.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace standin {

inline constexpr const char* kOfficeEntry = "standin-office.desktop";
inline constexpr const char* kBrowserEntry = "standin-browser.desktop";
inline constexpr const char* kOfficeTypes =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
    "application/vnd.openxmlformats-officedocument.presentationml.presentation;"
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;"
    "application/vnd.ms-excel.sheet.macroEnabled.12;";
inline constexpr const char* kOfficeTypeList[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.ms-excel.sheet.macroEnabled.12"};

// program: the StandInOffice binary. Entries go to applications/; the defaults to mimeApps.
inline void writeEntries(const std::filesystem::path& applications, const std::filesystem::path& mimeApps, const std::string& program)
{
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(mimeApps.parent_path());
    std::ofstream(applications / kOfficeEntry) << "[Desktop Entry]\nType=Application\nName=Stand-in Office\nExec=" << program
                                               << " %F\nTerminal=false\nCategories=Office;WordProcessor;\nMimeType=" << kOfficeTypes << "\n";
    std::ofstream(applications / kBrowserEntry) << "[Desktop Entry]\nType=Application\nName=Stand-in Browser\nExec=" << program
                                                << " --browser %u\nTerminal=false\nCategories=Network;WebBrowser;\n"
                                                   "MimeType=x-scheme-handler/https;x-scheme-handler/http;\n";
    // GIO finds an entry's types through the folder's index (what update-desktop-database writes); the
    // application's own entry is listed for the Office types in case a test adds it.
    std::ofstream cache(applications / "mimeinfo.cache");
    cache << "[MIME Cache]\n";
    for (const char* type : kOfficeTypeList)
        cache << type << "=" << kOfficeEntry << ";com.orvane.OrvaneConnect.desktop;\n";
    cache << "x-scheme-handler/https=" << kBrowserEntry << ";\nx-scheme-handler/http=" << kBrowserEntry << ";\n";
    std::ofstream list(mimeApps);
    list << "[Default Applications]\n";
    for (const char* type : kOfficeTypeList)
        list << type << "=" << kOfficeEntry << "\n";
    list << "x-scheme-handler/https=" << kBrowserEntry << "\n";
}

// Makes `home` this process's whole desktop: its data/ and config/ the user's XDG folders (no system
// ones, no desktop name), the stand-in programs the defaults there, and its control/ folder the one the
// stand-ins report to. Once per process: GIO reads the XDG variables once.
inline void usePrivateDesktop(const std::filesystem::path& home, const std::string& program)
{
    const auto data = home / "data";
    const auto config = home / "config";
    std::filesystem::create_directories(home / "control");
    std::filesystem::create_directories(home / "none");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (home / "none").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (home / "none").c_str(), 1);
    ::setenv("XDG_CURRENT_DESKTOP", "", 1);
    ::setenv("ORVANE_STANDIN_CONTROL", (home / "control").c_str(), 1);
    writeEntries(data / "applications", config / "mimeapps.list", program);
}

}  // namespace standin
