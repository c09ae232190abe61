// The stored shortcut choices, in the application's user defaults: the shortcut in force per action
// ("DesktopApp-Shortcuts") and the actions the user switched off ("DesktopApp-DisabledShortcuts"), each
// { name: { "id": [keys] } }; the older { name: id } form is still read. Every call reads afresh.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Components/HotKeys/HotKey.h"
#include "Platform/UserDefaults/UserDefaults.h"

// Thread-safe: all methods (the user defaults serialize themselves); no state of its own.
class HotKeysSettings {
public:
    struct Entry {
        int id = 0;
        std::vector<std::string> keys;
        bool operator==(const Entry&) const = default;
    };
    using Shortcuts = std::map<std::string, Entry>;

    static constexpr const char* kShortcutsKey = "DesktopApp-Shortcuts";
    static constexpr const char* kDisabledShortcutsKey = "DesktopApp-DisabledShortcuts";

    explicit HotKeysSettings(std::shared_ptr<UserDefaults> userDefaults);

    void save(const HotKey& hotKey, bool disabled);
    void remove(const std::string& name, bool disabled);
    void removeAll();

    Shortcuts customShortcuts() const;
    bool isEnabled(const HotKey& hotKey) const;
    bool isEnabled(const std::string& name) const;

private:
    Shortcuts read(const char* key) const;

    // Set once in the constructor.
    const std::shared_ptr<UserDefaults> m_userDefaults;
};
