// The keyboard-shortcut calls: list, reset, enable or disable by name, and register a custom shortcut.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineKeyboardShortcuts.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceKeyboardShortcutHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kUnavailable = "Keyboard shortcuts are not available";

    // shortcuts may be null: every call then answers {"error": "Keyboard shortcuts are not available"}.
    DKCommandLineServiceKeyboardShortcutHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<CommandLineKeyboardShortcuts> shortcuts);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineKeyboardShortcuts> m_shortcuts;
};
