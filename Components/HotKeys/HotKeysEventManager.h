// Owns the application's global shortcuts: registers them through the platform's registrar, keeps the
// one active hot key per action, runs its handler on a press, restores the user's choices at start-up,
// and sets, enables, disables and resets shortcuts for the command-line tool. Where the session has no
// global shortcuts the stored choices are kept untouched and setting or enabling answers why.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "Components/HotKeys/HotKey.h"
#include "Components/HotKeys/HotKeyParser.h"
#include "Components/HotKeys/HotKeysSettings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/HotKeys/HotKeyRegistrar.h"

// Thread-safe: all methods, but none may be called from a block on the manager's queue
// ("com.orvane.hotkeys.operations"). Handlers run on the registrar's press queue.
class HotKeysEventManager : public std::enable_shared_from_this<HotKeysEventManager> {
public:
    using HotKeyPtr = std::shared_ptr<HotKey>;

    static constexpr const char* kQueueLabel = "com.orvane.hotkeys.operations";
    static constexpr const char* kLogFile = "Components/HotKeys/HotKeyEventManager";

    // The registrar must outlive nothing: the manager shares it.
    static std::shared_ptr<HotKeysEventManager> create(std::shared_ptr<UserDefaults> userDefaults,
                                                       std::shared_ptr<HotKeyRegistrar> registrar);

    void setup(std::shared_ptr<Logger> logger, const std::vector<HotKeyConfiguration>& defaultConfigurations);
    // Restores the stored shortcuts, then registers the first built-in shortcut of each action that has
    // none stored.
    void registerDefaultHotKeys();
    // Unregisters every active hot key and forgets the stored choices.
    void reset();
    bool registerHotKey(const HotKeyPtr& hotKey);
    bool unregisterHotKey(const HotKeyPtr& hotKey);
    bool enable(const HotKeyPtr& hotKey);
    bool disable(const HotKeyPtr& hotKey);
    // A press of the hot key registered with this signature code.
    void handle(std::uint32_t signature);

    // A custom hot key of the action from the key list, not registered; a null pointer when the parser
    // left a field empty. Errors: incorrectSignature and the other parsing errors, handlerNotFound,
    // hotKeyAlreadyExists.
    [[nodiscard]] Expected<HotKeyPtr> makeCustomHotKey(const std::string& name, const std::vector<std::string>& keys,
                                                       HotKeyParser parser);

    // The command-line operations. Their errors carry the messages the tool shows.
    [[nodiscard]] Status registerCustomHotKey(const std::string& name, const std::vector<std::string>& keys);
    [[nodiscard]] Status enable(const std::string& name);
    [[nodiscard]] Status disable(const std::string& name);
    // [{"name", "shortcut", "status"}] for every active hot key.
    nlohmann::json shortcutsPayload() const;

    HotKeyPtr activeHotKey(const HotKey& sameActionAs) const;
    HotKeyPtr activeHotKey(const std::string& named) const;
    HotKeyPtr activeOpenSearchHotKeyIfEnabled() const;
    std::function<void()> handler(Signature signature) const;
    const HotKeysSettings& settings() const { return m_settings; }

private:
    HotKeysEventManager(std::shared_ptr<UserDefaults> userDefaults, std::shared_ptr<HotKeyRegistrar> registrar);
    void restore(const std::string& name, const HotKeysSettings::Entry& entry);
    std::vector<HotKeyPtr> activeList() const;
    void storeActive(const HotKeyPtr& hotKey);
    void log(LoggingLevel level, std::string message, nlohmann::json params, const char* function) const;
    std::optional<std::string> unavailableReason() const;

    // Set once in the constructor.
    const std::shared_ptr<HotKeyRegistrar> m_registrar;
    const DispatchQueuePtr m_syncQueue;
    HotKeysSettings m_settings;
    mutable std::atomic<bool> m_unavailabilityLogged{false};

    // Set by setup(), before the first registration; read afterwards.
    std::shared_ptr<Logger> m_logger;
    std::vector<HotKeyPtr> m_defaultHotKeys;

    // On m_syncQueue.
    std::map<std::uint32_t, HotKeyPtr> m_activeHotKeys;
};
