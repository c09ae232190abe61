// Sidebar shortcuts of mounted drives in the GTK bookmarks file.
#include "Services/DrivesService/DKDriveShortcutsManager.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Text/PercentEncoding.h"

namespace {

// Keeps bookmark lines for mounted drives by reading the whole list, editing the text in memory
// and writing it back in one step. Adding takes away the shortcut stored earlier, puts the new
// line first and stores its id after the write succeeded. Removing searches for the line with the
// stored id and forgets the id once the file is written. Delayed updates just collect mount points
// until updateDrivesShortcuts() adds them again.
constexpr mode_t kNewBookmarksFileMode = 0600;
constexpr mode_t kNewFolderMode = 0700;

bool isUnreservedOrSlash(unsigned char c)
{
    // Spelled out for ASCII, as isalnum depends on the locale. Bytes from 0x80 up match no range
    // and get encoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '/';
}

// One line of the list: where it starts, where its text ends (before its line feed) and where the next
// line starts.
struct LineSpan {
    // Offsets into the whole text. For "a", a line feed and "bc" the spans are {0, 1, 2} and {2,
    // 4, 4}; erasing from `begin` to `next` takes the line feed along.
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

std::vector<LineSpan> linesOf(const std::string& contents)
{
    std::vector<LineSpan> lines;
    std::size_t begin = 0;
    // A line feed at the very end starts no further line, and an empty text has no lines.
    while (begin < contents.size()) {
        auto feed = contents.find('\n', begin);
        if (feed == std::string::npos) {
            lines.push_back({begin, contents.size(), contents.size()});
            break;
        }
        lines.push_back({begin, feed, feed + 1});
        begin = feed + 1;
    }
    return lines;
}

// A line's address: the text before its first blank (the rest is the user's label).
std::string_view addressOf(std::string_view line)
{
    // Blanks inside a path are written as %20, so the first blank ends the address. Without one,
    // find gives npos and substr takes the whole line.
    return line.substr(0, line.find(' '));
}

// Makes the missing folders of `folder`, each 0700; true when the folder exists afterwards.
bool makeFolders(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    // Parents come first because mkdir makes one level at a time. The root folder is its own
    // parent, and the comparison ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder && !makeFolders(folder.parent_path()))
        return false;
    // EEXIST means that something has this name by now, perhaps made by another process; the test
    // below tells whether it is a folder.
    if (::mkdir(folder.c_str(), kNewFolderMode) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

DKDriveShortcutsManager::DKDriveShortcutsManager(std::string mountDirectory, std::shared_ptr<OVUserDefaults> userDefaults,
                                                 std::filesystem::path bookmarksFile)
    : m_mountDirectory(std::move(mountDirectory)), m_userDefaults(std::move(userDefaults)),
      m_bookmarksFile(std::move(bookmarksFile))
{
}

std::filesystem::path DKDriveShortcutsManager::defaultBookmarksFile()
{
    auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    return bookmarksFileFor(variable("HOME"), variable("XDG_CONFIG_HOME"));
}

std::filesystem::path DKDriveShortcutsManager::bookmarksFileFor(const std::optional<std::string>& home,
                                                                const std::optional<std::string>& xdgConfigHome)
{
    std::filesystem::path configFolder;
    // A relative value is passed over, as the XDG base directory rules ask.
    if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/')
        configFolder = *xdgConfigHome;
    else
        configFolder = std::filesystem::path(home.value_or("")) / ".config";
    return configFolder / "gtk-3.0" / "bookmarks";
}

std::string DKDriveShortcutsManager::bookmarkLineForMountPoint(const std::string& mountPoint)
{
    return "file://" + percentEncoded(mountPoint, isUnreservedOrSlash);
}

std::string DKDriveShortcutsManager::itemIdForLine(const std::string& line)
{
    std::uint32_t hash = 2166136261u;
    // Read as unsigned bytes: a signed char from 0x80 up would be sign-extended, change the hash
    // and no longer match stored ids.
    for (unsigned char byte : line) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return std::to_string(hash);
}

bool DKDriveShortcutsManager::isUnderMountDirectory(const std::string& mountPoint) const
{
    return mountPoint.starts_with(m_mountDirectory);
}

void DKDriveShortcutsManager::addDriveShortcutForMountPoint(const std::string& mountPoint)
{
    if (!isUnderMountDirectory(mountPoint) || !m_userDefaults)
        return;  // a shortcut whose id cannot be kept could never be taken away again
    // The private helper is used because updateDrivesShortcuts() gets here with m_delayedMutex
    // held, and removeDriveShortcutForMountPoint would lock it again.
    removeShortcut(mountPoint);
    auto line = bookmarkLineForMountPoint(mountPoint);
    {
        MutexLock lock(m_bookmarksMutex);
        auto contents = readBookmarksLocked();
        // An unreadable list is not taken for an empty one: writing then would replace the user's
        // bookmarks with this single line.
        if (!contents)
            return;
        for (const auto& span : linesOf(*contents)) {
            // Only the address is compared, so a line to which the user gave a label counts as
            // present too.
            if (addressOf(std::string_view(*contents).substr(span.begin, span.end - span.begin)) == line)
                return;  // someone else's shortcut to this folder: left alone, and not ours to remove
        }
        if (!writeBookmarksLocked(line + "\n" + *contents))
            return;
    }
    m_userDefaults->setWithObject(itemIdForLine(line), mountPoint);
}

void DKDriveShortcutsManager::removeDriveShortcutForMountPoint(const std::string& mountPoint)
{
    {
        // An unmounted drive is not brought back to the sidebar by a later delayed update.
        MutexLock lock(m_delayedMutex);
        m_delayedUpdateShortcut.erase(mountPoint);
    }
    removeShortcut(mountPoint);
}

void DKDriveShortcutsManager::removeShortcut(const std::string& mountPoint)
{
    if (!isUnderMountDirectory(mountPoint) || !m_userDefaults)
        return;
    auto stored = m_userDefaults->objectForKey(mountPoint);
    if (!stored)
        return;
    {
        MutexLock lock(m_bookmarksMutex);
        auto contents = readBookmarksLocked();
        if (!contents)
            return;
        bool removed = false;
        for (const auto& span : linesOf(*contents)) {
            // The id covers the whole line with its label. A line that was given a label later has
            // another id and stays.
            if (itemIdForLine(contents->substr(span.begin, span.end - span.begin)) != *stored)
                continue;
            auto remaining = *contents;
            remaining.erase(span.begin, span.next - span.begin);
            if (!writeBookmarksLocked(remaining))
                return;
            removed = true;
            // Stops at the first match; the remaining spans no longer fit the edited text.
            break;
        }
        if (!removed)
            return;
    }
    m_userDefaults->removeObjectForKey(mountPoint);
}

void DKDriveShortcutsManager::addDelayedUpdateShortcutForMountPoint(const std::string& mountPoint)
{
    MutexLock lock(m_delayedMutex);
    m_delayedUpdateShortcut.insert(mountPoint);
}

void DKDriveShortcutsManager::updateDrivesShortcuts()
{
    MutexLock lock(m_delayedMutex);
    // The set is sorted and each shortcut goes to the top, so the last path ends up first: "/m/a"
    // and "/m/b" give b above a. The calls do not touch the set, which keeps the iteration valid.
    for (const auto& mountPoint : m_delayedUpdateShortcut)
        addDriveShortcutForMountPoint(mountPoint);
    m_delayedUpdateShortcut.clear();
}

std::optional<std::string> DKDriveShortcutsManager::readBookmarksLocked() const
{
    auto contents = readWholeFile(m_bookmarksFile);
    if (contents)
        return std::move(*contents);
    // Only a missing file counts as an empty list. Other errors give none, and the callers then
    // leave the file alone.
    if (contents.error().code == ENOENT)
        return std::string();
    return std::nullopt;
}

bool DKDriveShortcutsManager::writeBookmarksLocked(const std::string& contents) const
{
    // A list kept elsewhere behind a symbolic link (a managed configuration) is written where it lives.
    std::error_code error;
    auto target = m_bookmarksFile;
    if (std::filesystem::is_symlink(target, error)) {
        // canonical needs an existing target, so a link that points nowhere ends here without a
        // write.
        target = std::filesystem::canonical(target, error);
        if (error)
            return false;
    }
    if (!makeFolders(target.parent_path()))
        return false;
    mode_t mode = kNewBookmarksFileMode;
    struct stat existing {};
    // An existing list keeps its permissions, so 0644 stays 0644; the mask takes the file type
    // bits out of st_mode.
    if (::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    return static_cast<bool>(writeFileAtomically(target, contents, mode));
}
