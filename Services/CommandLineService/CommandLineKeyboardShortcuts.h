// What the keyboard-shortcut handler needs of the hot-key manager. The application implements it over
// its hot-key manager; without one every operation answers an error.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Interface. Implementations are thread-safe. Errors carry the manager's text as their localized
// description ("Shortcut already disabled.", "There is no such key: X", ...).
class CommandLineKeyboardShortcuts {
public:
    virtual ~CommandLineKeyboardShortcuts() = default;

    // One object per active shortcut: {"name", "shortcut" (such as "Command+Shift+Space"), "status"}.
    virtual Expected<nlohmann::json> shortcutsPayload() = 0;
    // Unregisters every shortcut, forgets the custom and disabled ones, registers the defaults again.
    virtual Status reset() = 0;
    virtual Status enable(const std::string& name) = 0;
    virtual Status disable(const std::string& name) = 0;
    // Parses the key texts (modifier names and one key), registers the shortcut for the action name.
    virtual Status registerCustomHotKey(const std::string& name, const std::vector<std::string>& keys) = 0;
};
