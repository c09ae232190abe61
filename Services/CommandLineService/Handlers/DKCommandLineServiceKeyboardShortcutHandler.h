// The keyboard-shortcut calls: list, reset, enable or disable by name, and register a custom shortcut.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/CommandLineService/CommandLineKeyboardShortcuts.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue. No state between calls.
class DKCommandLineServiceKeyboardShortcutHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kUnavailable = "Keyboard shortcuts are not available";

    // shortcuts may be null: every call then answers {"error": "Keyboard shortcuts are not available"}.
    DKCommandLineServiceKeyboardShortcutHandler(std::shared_ptr<DKCommandLineService> service,
                                                std::shared_ptr<CommandLineKeyboardShortcuts> shortcuts);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineKeyboardShortcuts> m_shortcuts;
};
