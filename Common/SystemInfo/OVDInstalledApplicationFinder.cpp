#include "Common/SystemInfo/OVDInstalledApplicationFinder.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

struct DesktopEntry {
    std::string name;
    bool application = false;
    bool hidden = false;
};

// Reads the [Desktop Entry] group; other groups (actions) are skipped.
DesktopEntry readEntry(const fs::path& path)
{
    DesktopEntry entry;
    std::istringstream lines(readWholeFile(path).value_or(""));
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("[")) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        auto equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(line.find_first_not_of(' ', equals + 1) == std::string::npos
                                            ? line.size()
                                            : line.find_first_not_of(' ', equals + 1));
        if (key == "Name")
            entry.name = value;
        else if (key == "Type")
            entry.application = value == "Application";
        else if (key == "Hidden")
            entry.hidden = value == "true";
    }
    return entry;
}

}  // namespace

OVDInstalledApplicationFinder::OVDInstalledApplicationFinder(std::optional<std::vector<fs::path>> applicationFolders,
                                                             DispatchQueuePtr queue)
    : m_applicationFolders(applicationFolders ? std::move(*applicationFolders) : defaultApplicationFolders()),
      m_queue(queue ? std::move(queue) : DispatchQueue::global())
{
}

std::vector<fs::path> OVDInstalledApplicationFinder::defaultApplicationFolders()
{
    std::vector<fs::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        folders.push_back(fs::path(dataHome) / "applications");
    else if (home && *home)
        folders.push_back(fs::path(home) / ".local/share/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::istringstream stream(dirs);
    std::string dir;
    while (std::getline(stream, dir, ':'))
        if (!dir.empty())
            folders.push_back(fs::path(dir) / "applications");
    return folders;
}

std::vector<std::string> OVDInstalledApplicationFinder::installedApplications(const std::vector<fs::path>& folders)
{
    std::vector<std::string> names;
    std::set<std::string> seenIds;
    for (const auto& folder : folders) {
        std::map<std::string, fs::path> entries;  // desktop-file id -> file, in id order
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (it->path().extension() != ".desktop" || !it->is_regular_file(error))
                continue;
            std::string id = fs::relative(it->path(), folder, error).string();
            std::replace(id.begin(), id.end(), '/', '-');
            entries.emplace(id, it->path());
        }
        for (const auto& [id, path] : entries) {
            if (!seenIds.insert(id).second)
                continue;  // a folder earlier in precedence has this entry
            DesktopEntry entry = readEntry(path);
            if (entry.application && !entry.hidden && !entry.name.empty())
                names.push_back(entry.name);
        }
    }
    return names;
}

void OVDInstalledApplicationFinder::findApplicationsByShellRunner(
    std::shared_ptr<DKShellRunnerProtocol> /*shellRunner*/, std::weak_ptr<OVDInstallApplicationFinderDelegate> delegate)
{
    findApplicationsWithDelegate(std::move(delegate));
}

void OVDInstalledApplicationFinder::findApplicationsWithDelegate(
    std::weak_ptr<OVDInstallApplicationFinderDelegate> delegate)
{
    m_queue->async([folders = m_applicationFolders, delegate = std::move(delegate)] {
        auto names = installedApplications(folders);
        if (auto strong = delegate.lock())
            strong->didFinishFindingApplications(names, std::nullopt);
    });
}
