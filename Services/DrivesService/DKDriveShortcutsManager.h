// A shortcut to each mounted drive at the top of the file manager's sidebar, taken away again when the drive
// is unmounted. The sidebar is the GTK bookmarks file ("$XDG_CONFIG_HOME/gtk-3.0/bookmarks", one
// "file://" address per line, optionally followed by a blank and a label), which the common Linux file
// managers read and watch. The manager adds one line per drive (the mount point's address), remembers its
// id under the mount point in the id store, and removes only a line whose id it stored: lines that others
// wrote are never touched, and a line already present is never written twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "Components/SettingsStorage/OVUserDefaults.h"
#include "Services/DrivesService/DrivesCollaborators.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application (std::shared_ptr, given to the drives service). Thread-safe: all methods.
// m_delayedMutex guards the delayed set and is held while the delayed shortcuts are re-created;
// m_bookmarksMutex serializes the edits of the bookmarks file. Lock order: m_delayedMutex, then
// m_bookmarksMutex. The id store serializes its own writes.
class DKDriveShortcutsManager final : public DKDriveShortcutsManaging {
public:
    // mountDirectory: the folder under which drives are mounted; paths outside it (a plain text prefix
    // test) get no shortcut. userDefaults: the id store (mount point path -> item id as decimal text; the
    // application gives OVFavouriteItemsIds::userDefaults()); without one no shortcut is made.
    // bookmarksFile: the sidebar's list; its folder is created 0700 and the file 0600 when missing.
    DKDriveShortcutsManager(std::string mountDirectory, std::shared_ptr<OVUserDefaults> userDefaults,
                            std::filesystem::path bookmarksFile = defaultBookmarksFile());

    // "$XDG_CONFIG_HOME/gtk-3.0/bookmarks", or "$HOME/.config/gtk-3.0/bookmarks" when the variable is unset
    // or not absolute (the environment of this process).
    static std::filesystem::path defaultBookmarksFile();
    static std::filesystem::path bookmarksFileFor(const std::optional<std::string>& home,
                                                  const std::optional<std::string>& xdgConfigHome);
    // The sidebar line of a mount point: its "file://" address with every byte but the unreserved ones
    // and "/" percent-encoded.
    static std::string bookmarkLineForMountPoint(const std::string& mountPoint);
    // The id of a sidebar line (32-bit FNV-1a of its bytes), as stored: unsigned decimal text.
    static std::string itemIdForLine(const std::string& line);

    // Removes the mount point's earlier shortcut, then puts a new one at the top of the sidebar and
    // stores its id. Nothing is stored when the list cannot be read or written, or when the mount point
    // already has a line that this manager did not write.
    void addDriveShortcutForMountPoint(const std::string& mountPoint) override;
    // Removes the first line whose id is the stored one and then the stored id; when no line matches (the
    // user removed the shortcut) the stored id stays. A delayed update of the mount point is forgotten.
    void removeDriveShortcutForMountPoint(const std::string& mountPoint) override;
    // Remembers the mount point for the next updateDrivesShortcuts().
    void addDelayedUpdateShortcutForMountPoint(const std::string& mountPoint) override;
    // Re-creates the shortcut of every remembered mount point (so each ends at the top again) and forgets
    // them.
    void updateDrivesShortcuts() override;

    const std::filesystem::path& bookmarksFile() const { return m_bookmarksFile; }

private:
    bool isUnderMountDirectory(const std::string& mountPoint) const;
    // removeDriveShortcutForMountPoint without touching the delayed set (which the caller may hold).
    void removeShortcut(const std::string& mountPoint);
    // The list's bytes ("" when the file does not exist yet); none when it cannot be read.
    std::optional<std::string> readBookmarksLocked() const REQUIRES(m_bookmarksMutex);
    bool writeBookmarksLocked(const std::string& contents) const REQUIRES(m_bookmarksMutex);

    // Set once in the constructor.
    const std::string m_mountDirectory;
    const std::shared_ptr<OVUserDefaults> m_userDefaults;
    const std::filesystem::path m_bookmarksFile;
    Mutex m_delayedMutex;
    std::set<std::string> m_delayedUpdateShortcut GUARDED_BY(m_delayedMutex);
    // Guards no data: serializes the read-modify-write of the bookmarks file.
    mutable Mutex m_bookmarksMutex;
};
