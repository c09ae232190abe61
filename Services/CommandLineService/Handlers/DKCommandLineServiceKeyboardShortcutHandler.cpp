/*
 * Serves four commands with one answer method, which picks the branch by name and forwards to the
 * shortcut manager. Each result that can fail is tested at once: a failure becomes an error reply
 * with the manager's text, a success a payload or status reply. The outcome is known within the
 * call, so nothing is published afterwards.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceKeyboardShortcutHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"
#include "Services/CommandLineService/Handlers/CommandLineParameterValues.h"

using namespace CommandLineHandlerSupport;

namespace {

// The manager's errors carry their text as the localized description.
nlohmann::json failure(const Error& error) { return errorReply(error.localizedDescription()); }

}  // namespace

// answer tests for the first three names and treats whatever remains as setKeyboardShortcut, so a
// name added here needs its own branch there.
DKCommandLineServiceKeyboardShortcutHandler::DKCommandLineServiceKeyboardShortcutHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineKeyboardShortcuts> shortcuts)
    : CommandLineCallHandler({OVCliCommand::listKeyboardShortcuts, OVCliCommand::resetKeyboardShortcuts, OVCliCommand::disableKeyboardShortcut, OVCliCommand::setKeyboardShortcut}),
      m_commandLineService(std::move(service)), m_shortcuts(std::move(shortcuts))
{
}

nlohmann::json DKCommandLineServiceKeyboardShortcutHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    if (!m_shortcuts)
        return errorReply(kUnavailable);
    if (name == OVCliCommand::listKeyboardShortcuts) {
        auto payload = m_shortcuts->shortcutsPayload();
        if (!payload)
            return failure(payload.error());
        // A payload that is not an array is replaced by an empty one, so a successful listing
        // always carries a list.
        return payloadReply(payload->is_array() ? *payload : nlohmann::json::array());
    }
    if (name == OVCliCommand::resetKeyboardShortcuts) {
        if (auto reset = m_shortcuts->reset(); !reset)
            return failure(reset.error());
        return statusReply("Shortcuts reset successfully");
    }
    auto shortcutName = text(params, "shortcutName").value_or("");
    if (name == OVCliCommand::disableKeyboardShortcut) {
        // One command works in both directions: the flag "enable" chooses between turning the
        // shortcut on and off, and also the text of the reply.
        bool enable = CommandLineParameterValues::flag(params, "enable");
        auto changed = enable ? m_shortcuts->enable(shortcutName) : m_shortcuts->disable(shortcutName);
        if (!changed)
            return failure(changed.error());
        return statusReply(enable ? "Shortcut enabled successfully." : "Shortcut disabled successfully");
    }
    // setKeyboardShortcut: entries that are not texts cannot name a key and are passed as empty texts,
    // which the manager refuses.
    std::vector<std::string> keys;
    // The contains test must come before the read, because operator[] on a const json object is
    // undefined for a missing key. Without a usable array, keys stays empty and still goes to the
    // manager.
    if (params.is_object() && params.contains("keys") && params["keys"].is_array()) {
        // Each entry keeps its place: ["a", 5, "b"] becomes "a", "", "b", not a shorter
        // combination.
        for (const auto& key : params["keys"])
            keys.push_back(key.is_string() ? key.get<std::string>() : std::string());
    }
    if (auto registered = m_shortcuts->registerCustomHotKey(shortcutName, keys); !registered)
        return failure(registered.error());
    return statusReply("Succesfully registered a new shortcut");
}
