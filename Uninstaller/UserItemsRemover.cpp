/*
 * Removes what the application left in a user's account and records each outcome in an
 * UninstallReport. run() goes through the steps in a fixed order; a failing step adds a line to
 * `stayed` and the next still runs. File removals go through removeItem(), which pairs a path with
 * the base it must lie below and leaves the deletion to SafeRemoval. The locations are given at
 * construction and only read afterwards.
 */
#include "Uninstaller/UserItemsRemover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/MountInfoText.h"
#include "Platform/Process/ProcessLockFile.h"
#include "Platform/Process/ProcessRunner.h"
#include "Platform/FileSystem/MimeAppsListCleaner.h"
#include "Uninstaller/OwnProcesses.h"
#include "Uninstaller/SafeRemoval.h"
#include "Uninstaller/SecretServiceItems.h"

namespace {

// lstat() makes a dangling link count as present, so it is still removed.
bool isPresent(const std::filesystem::path& path)
{
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0;
}

// Compares words only and touches no disk: /home/u/Drive is below /home/u, while /home/u2
// ("../u2") and /home/u itself are not.
bool isBelow(const std::filesystem::path& path, const std::filesystem::path& base)
{
    if (base.empty())
        return false;
    auto relative = path.lexically_normal().lexically_relative(base.lexically_normal());
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace

UserItemsRemover::UserItemsRemover(UninstallerLocations locations) : m_locations(std::move(locations)) {}

bool UserItemsRemover::applicationIsRunning() const
{
    // Two signs, either of which is enough: the lock catches a copy started from another folder,
    // the process search one that runs from the installation folder without holding the lock.
    auto lock = m_locations.instanceLock();
    if (!lock.empty() && ProcessLockFile::holder(lock))
        return true;
    return !OwnProcesses::find({m_locations.applicationProgram()}).empty();
}

UninstallReport UserItemsRemover::run(Data data) const
{
    UninstallReport report;
    // Order matters. The pid files lie in the support folders, so processes are looked up before
    // the data goes. Drives are unmounted before it too, since SafeRemoval neither enters nor
    // removes a mounted folder.
    endLeftoverProcesses(report);
    unmountDrives(report);
    removeDesktopEntries(report);
    removeCommandLineToolLink(report);
    removeKeychainItems(report);
    if (data == Data::remove)
        removeDataFolders(report);
    return report;
}

void UserItemsRemover::removeItem(const std::filesystem::path& base, const std::filesystem::path& path,
                                  UninstallReport& report) const
{
    // An item that was never there gets no line, so the report names only things that were found.
    if (base.empty() || !isPresent(path))
        return;
    if (auto removed = SafeRemoval::removeBelow(base, path); !removed)
        report.stayed.push_back(path.string() + ": " + removed.error().message);
    else
        report.removed.push_back(path.string());
}

void UserItemsRemover::endLeftoverProcesses(UninstallReport& report) const
{
    // Taken before anything is signalled, because `processes` is also the list the report is made
    // from below.
    auto processes = OwnProcesses::find(m_locations.leftoverPrograms());
    // The sync engine the application started, wherever its program lies.
    for (const auto& pidFile : m_locations.syncEnginePidFiles())
        if (auto engine = OwnProcesses::namedByPidFile(pidFile)) {
            // The engine may already be listed as one of the leftover programs, or be named by
            // both pid files. Comparing pids keeps it from being ended and reported twice.
            bool listed = false;
            for (const auto& process : processes)
                listed = listed || process.pid == engine->pid;
            if (!listed)
                processes.push_back(*engine);
        }
    auto remaining = OwnProcesses::end(processes, kProcessGrace);
    // end() answers only the survivors, so a process missing from `remaining` is reported as
    // removed.
    for (const auto& process : processes) {
        bool stayed = false;
        for (const auto& left : remaining)
            stayed = stayed || left.pid == process.pid;
        std::string line = "process " + std::to_string(process.pid) + " (" + process.executable.string() + ")";
        if (stayed)
            report.stayed.push_back(line + ": still running");
        else
            report.removed.push_back(line);
    }
}

std::vector<std::string> UserItemsRemover::drivesMountedBelow(const std::string& mountInfo, const std::string& home, uid_t uid)
{
    std::vector<std::string> mounts;
    std::istringstream lines(mountInfo);
    // Matched with commas on both sides, so that user_id=100 does not match inside user_id=1000.
    const std::string userOption = "user_id=" + std::to_string(uid);
    for (std::string line; std::getline(lines, line);) {
        // "id parent major:minor root mountpoint options [optional...] - type source superoptions"
        std::istringstream fields(line);
        // Splitting on blanks is enough, as the kernel writes a space within a path as \040. "36
        // 25 0:50 / /home/u/Drive rw - fuse.orvanefs src rw,user_id=1000" gives ten values: the
        // mount point is values[4], the separator values[6], the type values[7] and the super
        // options values[9].
        std::vector<std::string> values;
        for (std::string value; fields >> value;)
            values.push_back(value);
        // The number of optional fields before the "-" varies, so type and options are counted
        // from the separator. A line without one leaves `separator` at the size and is skipped by
        // the check below.
        std::size_t separator = 0;
        while (separator < values.size() && values[separator] != "-")
            ++separator;
        if (values.size() < 5 || separator < 5 || separator + 3 >= values.size())
            continue;
        const std::string& type = values[separator + 1];
        std::string options = "," + values[separator + 3] + ",";
        if (type != "fuse.orvanefs" || options.find("," + userOption + ",") == std::string::npos)
            continue;
        std::string mountPoint = MountInfoText::unescaped(values[4]);
        if (isBelow(mountPoint, home))
            mounts.push_back(mountPoint);
    }
    return mounts;
}

void UserItemsRemover::unmountDrives(UninstallReport& report) const
{
    // When the table cannot be read, no drive is unmounted and nothing is reported.
    auto table = readWholeFile("/proc/self/mountinfo");
    if (!table)
        return;
    for (const auto& mountPoint : drivesMountedBelow(*table, m_locations.home.string(), ::getuid())) {
        ProcessOptions options;
        options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kUnmountTimeout);
        // Each of the two tries gets the full timeout, so one drive can take up to twice
        // kUnmountTimeout.
        auto unmounted = ProcessRunner::run("fusermount3", {"-u", "--", mountPoint}, options);
        if (!unmounted || !unmounted->succeeded())  // a stale or busy volume is detached lazily
            unmounted = ProcessRunner::run("fusermount3", {"-u", "-z", "--", mountPoint}, options);
        // Judges the last try. If the program could not be run there is no output to quote, so the
        // runner's own error is reported instead.
        if (unmounted && unmounted->succeeded())
            report.removed.push_back("mount " + mountPoint);
        else
            report.stayed.push_back("mount " + mountPoint + ": " +
                                    (unmounted ? unmounted->standardError : unmounted.error().message));
    }
}

void UserItemsRemover::removeDesktopEntries(UninstallReport& report) const
{
    removeItem(m_locations.configHome, m_locations.autostartEntry(), report);
    removeItem(m_locations.dataHome, m_locations.urlSchemeEntry(), report);
    // This list is shared with other programs, so it is edited rather than deleted.
    auto list = m_locations.mimeAppsList();
    struct stat status {};
    if (m_locations.configHome.empty() || ::lstat(list.c_str(), &status) != 0)
        return;
    if (!S_ISREG(status.st_mode)) {
        // A link is the user's own arrangement: neither followed nor replaced.
        report.stayed.push_back(list.string() + ": not a plain file, left as it is");
        return;
    }
    auto text = readWholeFile(list);
    if (!text) {
        report.stayed.push_back(list.string() + ": " + text.error().message);
        return;
    }
    auto cleaned = MimeAppsListCleaner::withoutEntry(*text, UninstallerLocations::kDesktopEntryName);
    // Nothing of ours was in it: the file keeps its contents and time, and the report gets no
    // line.
    if (cleaned == *text)
        return;
    // The mask strips the file type and keeps the permissions: 0100644 becomes 0644, so the
    // replaced file has the mode of the old one.
    if (auto written = writeFileAtomically(list, cleaned, status.st_mode & 07777); !written)
        report.stayed.push_back(list.string() + ": " + written.error().message);
    else
        report.removed.push_back(list.string() + ": the application's lines");
}

void UserItemsRemover::removeCommandLineToolLink(UninstallReport& report) const
{
    auto link = m_locations.commandLineToolLink();
    struct stat status {};
    if (m_locations.home.empty() || ::lstat(link.c_str(), &status) != 0)
        return;
    std::error_code error;
    // Reads the link's text without needing its target, so a link left dangling by a removed
    // program is still recognised. Only the target's last name is compared, not its folder, and
    // anything else stays without a line in the report.
    auto target = std::filesystem::read_symlink(link, error);
    // Only the link the application made; a program of the user's own with that name stays.
    if (!S_ISLNK(status.st_mode) || error || target.filename() != UninstallerLocations::kCommandLineToolName)
        return;
    removeItem(m_locations.home, link, report);
}

void UserItemsRemover::removeKeychainItems(UninstallReport& report) const
{
    // Without a Secret Service this part is skipped silently; the file keychain below is removed
    // in either case, even when the user keeps the data.
    if (SecretServiceItems::isAvailable()) {
        if (auto removed = SecretServiceItems::removeAll(); !removed)
            report.stayed.push_back("keychain items: " + removed.error().message);
        else
            report.removed.push_back("keychain items");
    }
    // The keychain kept in a file where no Secret Service ran.
    for (const auto& support : m_locations.supportFolders)
        removeItem(m_locations.applicationSupport, support / "Private" / "Keychain", report);
}

void UserItemsRemover::removeDataFolders(UninstallReport& report) const
{
    // Takes both support folders with it, as they lie inside. Without an application-support
    // folder the base is empty too, and removeItem() does nothing.
    removeItem(m_locations.applicationSupportBase(), m_locations.applicationSupport, report);
    // A defaults folder outside configHome is refused by SafeRemoval and reported as stayed.
    removeItem(m_locations.configHome, m_locations.userDefaultsFolder(), report);
    // lstat() gives the owner of a link itself, and removeItem() would then remove just that link.
    auto temporary = m_locations.temporaryFolder();
    struct stat status {};
    // A folder of that name in a shared /tmp is ours only when it belongs to this user.
    if (::lstat(temporary.c_str(), &status) == 0 && status.st_uid == ::getuid())
        removeItem(m_locations.temporaryBase, temporary, report);
}
