// Global keyboard shortcuts need a hot-key manager (X11 key grabs), which this application does not have
// yet: every call answers that keyboard shortcuts are not available.
#pragma once

#include "Services/CommandLineService/CommandLineKeyboardShortcuts.h"

// Stateless; thread-safe.
class CommandLineUnavailableKeyboardShortcuts final : public CommandLineKeyboardShortcuts {
public:
    static constexpr const char* kText = "Keyboard shortcuts are not available";

    Expected<nlohmann::json> shortcutsPayload() override { return failure(); }
    Status reset() override { return failure(); }
    Status enable(const std::string&) override { return failure(); }
    Status disable(const std::string&) override { return failure(); }
    Status registerCustomHotKey(const std::string&, const std::vector<std::string>&) override { return failure(); }

private:
    static std::unexpected<Error> failure()
    {
        return makeUnexpected(Error::make("com.orvane.commandLine.shortcuts", -1, kText, {{Error::kLocalizedDescriptionKey, kText}}));
    }
};
