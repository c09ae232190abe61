/*
 * Switches starting at login on or off by writing or deleting a desktop entry in the user's
 * autostart folder. setupLoginLauncher() takes the wish from the preferences and
 * setLauncherHelperEnabled() applies it under m_mutex, so that concurrent calls do not mix their
 * file steps. The entry's text comes from desktopEntry(), and entryProgram() does the reverse,
 * reading the program path out of such a text. An empty path stands for "unknown" throughout and
 * makes the change fail instead of touching a relative path.
 */
#include "App/System/OVLaunchHelperSwitcher.h"

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "App/Installation/DesktopEntryExec.h"
#include "Common/Installation/ProgramLocations.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Paths/HomeFolder.h"

namespace {

// Uses lstat(), which looks at the link itself, so a link whose target is gone still counts as
// present.
bool isSymbolicLinkOrPresent(const std::filesystem::path& path, bool& present)
{
    struct stat status {};
    present = ::lstat(path.c_str(), &status) == 0;
    return present && S_ISLNK(status.st_mode);
}

}  // namespace

std::shared_ptr<OVLaunchHelperSwitcher> OVLaunchHelperSwitcher::laucherHelperWithUserPreferences(
    std::shared_ptr<DKUserPreferences> userPreferences)
{
    return std::make_shared<OVLaunchHelperSwitcher>(std::move(userPreferences));
}

OVLaunchHelperSwitcher::OVLaunchHelperSwitcher(std::shared_ptr<DKUserPreferences> userPreferences,
                                               std::optional<std::filesystem::path> autostartFolder,
                                               std::optional<std::filesystem::path> helperProgram)
    : m_userPreferences(std::move(userPreferences)),
      m_autostartFolder(autostartFolder ? *autostartFolder : defaultAutostartFolder()),
      m_helperProgram(helperProgram ? *helperProgram : defaultHelperProgram())
{
}

std::filesystem::path OVLaunchHelperSwitcher::defaultAutostartFolder()
{
    // A relative or empty XDG_CONFIG_HOME is ignored, because the folder would then depend on the
    // working directory.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "autostart";
    auto home = HomeFolder::path();
    // An empty home is passed on as empty; appending to it would give the relative path
    // ".config/autostart".
    return home.empty() ? home : home / ".config/autostart";
}

std::filesystem::path OVLaunchHelperSwitcher::defaultHelperProgram()
{
    std::error_code error;
    // The link names the running executable, from which the helper's place is derived. When it
    // cannot be read, the empty result is later refused by desktopEntry() as not absolute.
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return ProgramLocations::of(InstalledProgram::launcherHelper, InstalledProgram::application, program);
}

std::filesystem::path OVLaunchHelperSwitcher::entryPath() const
{
    // Appending to an empty folder would name a file in the working directory, so the empty path
    // is kept.
    return m_autostartFolder.empty() ? m_autostartFolder : m_autostartFolder / kEntryName;
}

std::optional<std::string> OVLaunchHelperSwitcher::desktopEntry(const std::filesystem::path& helper)
{
    if (!helper.is_absolute())
        return std::nullopt;
    // No value means that the path cannot be written as an Exec argument; then no entry is
    // produced.
    auto exec = quotedExecArgument(helper.string());
    if (!exec)
        return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=OrvaneConnect\n"
           "Comment=Starts OrvaneConnect at login\n"
           "Exec=" + *exec + "\n"
           "Icon=com.orvane.OrvaneConnect\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// Returns the first argument of the first "Exec=" line; later ones are not looked at. Two layers
// are undone in order: in "/a\\$b", quotes included, the first pass turns the two backslashes into
// one, and the second reads \$ as $, giving /a$b.
std::optional<std::filesystem::path> OVLaunchHelperSwitcher::entryProgram(const std::string& entry)
{
    std::istringstream stream(entry);
    for (std::string line; std::getline(stream, line);) {
        if (!line.starts_with("Exec="))
            continue;
        std::string value = line.substr(5);
        // Undo the string escaping first (\\ -> \), then the Exec quoting of the first argument.
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Skips one backslash of a pair, so four become two; a single backslash stays for the
            // quoting pass.
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\')
                ++i;
            unescaped.push_back(value[i]);
        }
        std::string program;
        if (!unescaped.empty() && unescaped[0] == '"') {
            for (std::size_t i = 1; i < unescaped.size(); ++i) {
                char c = unescaped[i];
                if (c == '\\' && i + 1 < unescaped.size()) {
                    program.push_back(unescaped[++i]);
                    continue;
                }
                if (c == '"')
                    break;
                // A doubled percent sign stands for one, since a single one starts a field code:
                // "/opt/a%%b" gives /opt/a%b.
                if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%')
                    ++i;
                program.push_back(c);
            }
        } else {
            // Without quotes the argument ends at the first space; when there is none, find()
            // gives npos and the whole value is taken.
            program = unescaped.substr(0, unescaped.find(' '));
        }
        if (program.empty())
            return std::nullopt;
        return std::filesystem::path(program);
    }
    return std::nullopt;
}

void OVLaunchHelperSwitcher::setupLoginLauncher()
{
    // Without preferences, starting at login is switched on.
    setLauncherHelperEnabled(m_userPreferences ? m_userPreferences->isAutoLaunchEnabled() : true);
}

bool OVLaunchHelperSwitcher::setLauncherHelperEnabled(bool enabled)
{
    Logger::sharedLogger()->info("Auto Launch changes applied");
    bool done;
    {
        MutexLock lock(m_mutex);
        done = setLauncherHelperEnabledLocked(enabled);
    }
    if (done)
        Logger::sharedLogger()->debug("Login Item set!");
    else
        Logger::sharedLogger()->error("Login Item was not set successfully");
    return done;
}

// The caller must hold m_mutex. True means that the wanted state is in place, even if nothing had
// to change.
bool OVLaunchHelperSwitcher::setLauncherHelperEnabledLocked(bool enabled)
{
    auto path = entryPath();
    if (path.empty())
        return false;
    bool present = false;
    bool link = isSymbolicLinkOrPresent(path, present);
    // A link at the entry's place is removed itself: neither writing nor removing goes through it.
    if (link && ::unlink(path.c_str()) != 0)
        return false;
    // A link was already removed above, so just an ordinary file is left to delete; an absent
    // entry is a success.
    if (!enabled) {
        if (present && !link && ::unlink(path.c_str()) != 0)
            return false;
        return true;
    }
    // Built before the folder is created, so an unusable helper path leaves no new folder behind.
    auto entry = desktopEntry(m_helperProgram);
    if (!entry)
        return false;
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(m_autostartFolder, error);
    if (error)
        return false;
    // Replaces an existing entry as a whole, so a login does not meet a half-written one; 0644
    // lets the owner write and others read.
    auto written = writeFileAtomically(path, *entry, 0644);
    if (!written) {
        Logger::sharedLogger()->error("Cannot write the autostart entry",
                                      {{"path", path.string()}, {"error", written.error().message}});
        return false;
    }
    return true;
}
