#include "App/Installation/OVInstallationURLSchemeValidator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "App/Installation/DesktopEntryExec.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Paths/HomeFolder.h"

namespace {

constexpr const char* kDefaultApplicationsSection = "[Default Applications]";
constexpr const char* kOwnEntryComment = "Comment=Opens the links of the Orvane service";

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

std::string trimmed(const std::string& text)
{
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// An absolute path from the environment variable, else the home folder joined with the fallback; empty
// when no home is known.
std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    auto home = HomeFolder::path();
    if (home.empty())
        return {};
    return home / fallbackBelowHome;
}

// Writes the content when the file does not hold it already.
void writeIfChanged(const std::filesystem::path& path, const std::string& content, const char* what)
{
    auto current = readWholeFile(path);
    if (current && *current == content)
        return;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (auto written = writeFileAtomically(path, content); !written)
        Logger::sharedLogger()->error("Cannot register the URL schemes", {{"file", what}, {"error", written.error().message}});
}

}  // namespace

OVInstallationURLSchemeValidator::OVInstallationURLSchemeValidator(
    std::optional<std::filesystem::path> applicationsFolder, std::optional<std::filesystem::path> mimeAppsListPath,
    std::optional<std::vector<std::filesystem::path>> systemApplicationsFolders)
    : m_applicationsFolder(applicationsFolder ? *applicationsFolder : [] {
          auto data = xdgFolder("XDG_DATA_HOME", ".local/share");
          return data.empty() ? data : data / "applications";
      }()),
      m_mimeAppsListPath(mimeAppsListPath ? *mimeAppsListPath : [] {
          auto config = xdgFolder("XDG_CONFIG_HOME", ".config");
          return config.empty() ? config : config / "mimeapps.list";
      }()),
      m_systemApplicationsFolders(systemApplicationsFolders ? *systemApplicationsFolders : [] {
          std::vector<std::filesystem::path> folders;
          const char* value = std::getenv("XDG_DATA_DIRS");
          std::istringstream dirs(value && *value ? value : "/usr/local/share:/usr/share");
          for (std::string dir; std::getline(dirs, dir, ':');) {
              if (!dir.empty() && dir.front() == '/')
                  folders.push_back(std::filesystem::path(dir) / "applications");
          }
          return folders;
      }())
{
}

bool OVInstallationURLSchemeValidator::systemEntryStarts(const std::filesystem::path& program) const
{
    auto quoted = quotedExecArgument(program.string());
    if (!quoted)
        return false;
    // The program as an Exec line may name it: quoted, or as it is when nothing in it needs quotes.
    std::vector<std::string> wanted{"Exec=" + *quoted};
    const auto& path = program.string();
    if (std::all_of(path.begin(), path.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._+-", c); }))
        wanted.push_back("Exec=" + path);
    for (const auto& folder : m_systemApplicationsFolders) {
        auto entry = readWholeFile(folder / kDesktopEntryName);
        if (!entry)
            continue;
        for (const auto& line : lines(*entry)) {
            auto content = trimmed(line);
            for (const auto& exec : wanted) {
                if (content == exec || content.starts_with(exec + " "))
                    return true;
            }
        }
    }
    return false;
}

bool OVInstallationURLSchemeValidator::isOwnHiddenEntry(const std::string& entry)
{
    bool ownComment = false;
    bool hidden = false;
    for (const auto& line : lines(entry)) {
        auto content = trimmed(line);
        ownComment = ownComment || content == kOwnEntryComment;
        hidden = hidden || content == "NoDisplay=true";
    }
    return ownComment && hidden;
}

std::optional<std::string> OVInstallationURLSchemeValidator::desktopEntry(const std::filesystem::path& program)
{
    auto exec = quotedExecArgument(program.string());
    if (!exec)
        return std::nullopt;
    std::string mimeTypes;
    for (const char* scheme : kSchemes)
        mimeTypes += std::string("x-scheme-handler/") + scheme + ";";
    for (const char* type : kOfficeDocumentTypes)
        mimeTypes += std::string(type) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=OrvaneConnect\n"
           + std::string(kOwnEntryComment) + "\n"
           "Exec=" + *exec + " %U\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=" + mimeTypes + "\n";
}

std::string OVInstallationURLSchemeValidator::mimeAppsListWithDefaults(const std::string& list)
{
    std::vector<std::string> wanted;
    for (const char* scheme : kSchemes)
        wanted.push_back(std::string("x-scheme-handler/") + scheme);
    std::vector<std::string> result;
    bool inDefaults = false;
    bool sawDefaults = false;
    auto insertWanted = [&] {
        for (const auto& type : wanted)
            result.push_back(type + "=" + kDesktopEntryName);
    };
    for (const auto& line : lines(list)) {
        auto content = trimmed(line);
        if (content.starts_with('[')) {
            if (inDefaults)
                inDefaults = false;
            if (content == kDefaultApplicationsSection && !sawDefaults) {
                result.push_back(line);
                insertWanted();
                inDefaults = sawDefaults = true;
                continue;
            }
        }
        if (inDefaults) {
            auto equals = content.find('=');
            auto key = equals == std::string::npos ? content : trimmed(content.substr(0, equals));
            if (std::find(wanted.begin(), wanted.end(), key) != wanted.end())
                continue;  // replaced by ours above
        }
        result.push_back(line);
    }
    if (!sawDefaults) {
        if (!result.empty() && !trimmed(result.back()).empty())
            result.push_back("");
        result.push_back(kDefaultApplicationsSection);
        insertWanted();
    }
    std::string text;
    for (const auto& line : result)
        text += line + "\n";
    return text;
}

bool OVInstallationURLSchemeValidator::validate(const OVInstallationContext& context, OVInstallationValidatorCommandsCollector&)
{
    if (context.bundlePath.empty() || m_applicationsFolder.empty())
        return true;
    auto program = context.bundlePath / kProgramName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error))
        return true;
    auto userEntry = m_applicationsFolder / kDesktopEntryName;
    if (systemEntryStarts(program)) {
        // The package's entry already declares the schemes and types; a hidden one of ours under its name
        // would only take the application out of the menu.
        if (auto current = readWholeFile(userEntry); current && isOwnHiddenEntry(*current)) {
            std::error_code removeError;
            if (!std::filesystem::remove(userEntry, removeError) && removeError)
                Logger::sharedLogger()->error("Cannot remove the hidden URL-scheme entry", {{"error", removeError.message()}});
        }
    } else {
        auto entry = desktopEntry(program);
        if (!entry) {
            Logger::sharedLogger()->error("Cannot register the URL schemes: the program's path cannot be written in a desktop entry");
            return true;
        }
        writeIfChanged(userEntry, *entry, "desktop entry");
    }
    if (!m_mimeAppsListPath.empty()) {
        auto current = readWholeFile(m_mimeAppsListPath);
        writeIfChanged(m_mimeAppsListPath, mimeAppsListWithDefaults(current ? *current : std::string()), "mimeapps.list");
    }
    return true;
}
