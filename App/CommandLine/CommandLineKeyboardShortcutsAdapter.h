// The command-line tool's keyboard-shortcut calls over the hot-key manager: list, reset (then the
// defaults again), enable or disable by name, and set a custom shortcut.
#pragma once

#include <memory>

#include "Components/HotKeys/HotKeysEventManager.h"
#include "Services/CommandLineService/CommandLineKeyboardShortcuts.h"

// Thread-safe: all methods (the manager is). Runs on the queue of the incoming command-line calls.
class CommandLineKeyboardShortcutsAdapter final : public CommandLineKeyboardShortcuts {
public:
    explicit CommandLineKeyboardShortcutsAdapter(std::shared_ptr<HotKeysEventManager> manager) : m_manager(std::move(manager)) {}

    Expected<nlohmann::json> shortcutsPayload() override { return m_manager->shortcutsPayload(); }
    Status reset() override
    {
        m_manager->reset();
        m_manager->registerDefaultHotKeys();
        return {};
    }
    Status enable(const std::string& name) override { return m_manager->enable(name); }
    Status disable(const std::string& name) override { return m_manager->disable(name); }
    Status registerCustomHotKey(const std::string& name, const std::vector<std::string>& keys) override
    {
        return m_manager->registerCustomHotKey(name, keys);
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<HotKeysEventManager> m_manager;
};
