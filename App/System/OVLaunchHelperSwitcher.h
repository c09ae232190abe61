// The login item: the desktop's autostart entry "com.orvane.OrvaneConnect.desktop" in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) starts this installation's OrvaneLauncherHelper
// (beside OrvaneConnect in the package, in its own build folder in a build tree) at login; the helper
// starts that OrvaneConnect. Enabling writes the entry, disabling
// removes it. A symbolic link found at the entry's place is replaced or removed itself, never followed,
// so no other file is written or deleted through it.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/UserInfo/DKUserPreferences.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (switches are serialized).
class OVLaunchHelperSwitcher final : public OVLaunchHelperSwitching {
public:
    static constexpr const char* kEntryName = "com.orvane.OrvaneConnect.desktop";

    // userPreferences may be null (setupLoginLauncher then enables the item, as for a preference never
    // stored). autostartFolder and helperProgram default to the user's autostart folder and the helper
    // beside the running program.
    static std::shared_ptr<OVLaunchHelperSwitcher> laucherHelperWithUserPreferences(
        std::shared_ptr<DKUserPreferences> userPreferences);
    explicit OVLaunchHelperSwitcher(std::shared_ptr<DKUserPreferences> userPreferences,
                                    std::optional<std::filesystem::path> autostartFolder = std::nullopt,
                                    std::optional<std::filesystem::path> helperProgram = std::nullopt);

    // Applies the stored "autoLaunch" preference (true when never stored).
    void setupLoginLauncher();
    // Writes (enabled) or removes the autostart entry; true when the entry is as asked afterwards. The
    // preference is not changed here.
    bool setLauncherHelperEnabled(bool enabled) override;

    // $XDG_CONFIG_HOME/autostart or ~/.config/autostart; empty when no home is known.
    static std::filesystem::path defaultAutostartFolder();
    // This installation's OrvaneLauncherHelper, found from the running program
    // (Common/Installation/ProgramLocations.h).
    static std::filesystem::path defaultHelperProgram();
    std::filesystem::path entryPath() const;
    const std::filesystem::path& helperProgram() const { return m_helperProgram; }

    // The entry that starts `helper`; none when the path cannot be written in an Exec line.
    static std::optional<std::string> desktopEntry(const std::filesystem::path& helper);
    // The program an entry's Exec line starts (the entry's own quoting undone); none without one.
    static std::optional<std::filesystem::path> entryProgram(const std::string& entry);

private:
    bool setLauncherHelperEnabledLocked(bool enabled) REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::shared_ptr<DKUserPreferences> m_userPreferences;
    const std::filesystem::path m_autostartFolder;
    const std::filesystem::path m_helperProgram;
    // Guards the entry file's writes and removals.
    Mutex m_mutex;
};
