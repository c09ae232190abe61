#include "Components/HotKeys/HotKeysEventManager.h"

#include "Components/HotKeys/HotKeyErrors.h"

std::shared_ptr<HotKeysEventManager> HotKeysEventManager::create(std::shared_ptr<UserDefaults> userDefaults,
                                                                 std::shared_ptr<HotKeyRegistrar> registrar)
{
    std::shared_ptr<HotKeysEventManager> manager(new HotKeysEventManager(std::move(userDefaults), registrar));
    registrar->setPressHandler([weak = std::weak_ptr<HotKeysEventManager>(manager)](std::uint32_t signature, std::uint32_t) {
        if (auto strong = weak.lock())
            strong->handle(signature);
    });
    return manager;
}

HotKeysEventManager::HotKeysEventManager(std::shared_ptr<UserDefaults> userDefaults, std::shared_ptr<HotKeyRegistrar> registrar)
    : m_registrar(std::move(registrar)), m_syncQueue(DispatchQueue::createSerial(kQueueLabel)), m_settings(std::move(userDefaults))
{
}

void HotKeysEventManager::log(LoggingLevel level, std::string message, nlohmann::json params, const char* function) const
{
    if (m_logger)
        m_logger->log(std::move(message), level, std::move(params), kLogFile, function, 0);
}

std::optional<std::string> HotKeysEventManager::unavailableReason() const
{
    auto reason = m_registrar->unavailableReason();
    if (reason && !m_unavailabilityLogged.exchange(true))
        log(LoggingLevel::error, "Global keyboard shortcuts are not available", {{"reason", *reason}}, "registerDefaultHotKeys()");
    return reason;
}

void HotKeysEventManager::setup(std::shared_ptr<Logger> logger, const std::vector<HotKeyConfiguration>& defaultConfigurations)
{
    m_logger = std::move(logger);
    std::vector<HotKeyPtr> defaults;
    for (const auto& configuration : defaultConfigurations)
        for (const auto& combination : configuration.hotKeyCombination)
            defaults.push_back(std::make_shared<BaseHotKey>(static_cast<int>(combination.id),
                                                            std::string(Signatures::rawValue(configuration.signature)),
                                                            combination.keyCombo, combination.keyCode, configuration.handler));
    m_defaultHotKeys = std::move(defaults);
}

std::vector<HotKeysEventManager::HotKeyPtr> HotKeysEventManager::activeList() const
{
    std::vector<HotKeyPtr> list;
    m_syncQueue->sync([&] {
        for (const auto& [signature, hotKey] : m_activeHotKeys)
            list.push_back(hotKey);
    });
    return list;
}

void HotKeysEventManager::storeActive(const HotKeyPtr& hotKey)
{
    m_syncQueue->async([this, self = shared_from_this(), hotKey] { m_activeHotKeys[fourCharCode(hotKey->name())] = hotKey; });
}

bool HotKeysEventManager::registerHotKey(const HotKeyPtr& hotKey)
{
    log(LoggingLevel::info, "Register hot key", {{"name", hotKey->name()}, {"key", hotKey->displayText()}}, "register(hotKey:)");
    const HotKeyGrab grab{hotKey->keyCombo().registrarModifiers(), KeyCodes::keysym(hotKey->keyCode())};
    const std::uint32_t signature = fourCharCode(hotKey->name());
    int status = 0;
    m_syncQueue->sync([&] {
        auto registration = m_registrar->registerHotKey(grab, signature, static_cast<std::uint32_t>(hotKey->id()));
        if (registration)
            hotKey->setEventHotKey(*registration);
        else
            status = registration.error().code;
    });
    log(LoggingLevel::info, "Register hot key", {{"name", hotKey->name()}, {"key", hotKey->displayText()}, {"status", status}},
        "register(hotKey:)");
    if (status != 0)
        return false;
    storeActive(hotKey);
    return true;
}

// A hot key without a live registration (restored disabled, or released before) has nothing to release:
// that counts as success, and the registration is forgotten once released.
bool HotKeysEventManager::unregisterHotKey(const HotKeyPtr& hotKey)
{
    int status = 0;
    m_syncQueue->sync([&] {
        if (auto registration = hotKey->eventHotKey()) {
            auto released = m_registrar->unregisterHotKey(*registration);
            if (released)
                hotKey->setEventHotKey(std::nullopt);
            else
                status = released.error().code;
        }
    });
    log(LoggingLevel::info, "Unregister hot key", {{"name", hotKey->name()}, {"key", hotKey->displayText()}, {"status", status}},
        "unregister(hotKey:)");
    return status == 0;
}

bool HotKeysEventManager::enable(const HotKeyPtr& hotKey)
{
    log(LoggingLevel::info, "Enable hot key", {{"name", hotKey->name()}, {"key", hotKey->displayText()}}, "enable(hotKey:)");
    bool registered = registerHotKey(hotKey);
    if (registered)
        m_settings.remove(hotKey->name(), true);
    return registered;
}

bool HotKeysEventManager::disable(const HotKeyPtr& hotKey)
{
    log(LoggingLevel::info, "Disable hot key", {{"name", hotKey->name()}, {"key", hotKey->displayText()}}, "disable(hotKey:)");
    bool unregistered = unregisterHotKey(hotKey);
    if (unregistered)
        m_settings.save(*hotKey, true);
    return unregistered;
}

void HotKeysEventManager::handle(std::uint32_t signature)
{
    log(LoggingLevel::info, "Starting handling key event", {{"signature", signature}}, "handle(event:)");
    HotKeyPtr found;
    m_syncQueue->sync([&] {
        if (auto entry = m_activeHotKeys.find(signature); entry != m_activeHotKeys.end())
            found = entry->second;
    });
    if (!found)
        return;
    // A disabled hot key stays listed but holds no registration: a press that was queued before it was
    // released runs nothing.
    bool live = false;
    m_syncQueue->sync([&] { live = found->eventHotKey().has_value(); });
    if (!live)
        return;
    log(LoggingLevel::info, "Handle hot key", {{"name", found->name()}, {"keyCombo", found->displayText()}}, "handle(event:)");
    if (found->handler())
        found->handler()();
}

void HotKeysEventManager::registerDefaultHotKeys()
{
    // Without global shortcuts in this session every registration would fail, and the restore pass
    // would forget the user's stored choices: they stay for a session that has them.
    if (unavailableReason())
        return;
    // A registrar may find out only on a registration that the session has none (a portal that makes no
    // sessions): from then on nothing more is tried, and the refusal is logged once.
    for (const auto& [name, entry] : m_settings.customShortcuts()) {
        restore(name, entry);
        if (unavailableReason())
            return;
    }
    for (const auto& hotKey : m_defaultHotKeys) {
        if (m_settings.customShortcuts().contains(hotKey->name()))
            continue;
        if (registerHotKey(hotKey))
            m_settings.save(*hotKey, false);
        else if (unavailableReason())
            return;
    }
}

void HotKeysEventManager::restore(const std::string& name, const HotKeysSettings::Entry& entry)
{
    HotKeyPtr hotKey;
    for (const auto& candidate : m_defaultHotKeys)
        if (candidate->name() == name && candidate->id() == entry.id) {
            hotKey = candidate;
            break;
        }
    if (!hotKey && entry.id == static_cast<int>(HotKeyID::openSearchCustomHotKey)) {
        auto custom = makeCustomHotKey(name, entry.keys, HotKeyParser());
        if (custom)
            hotKey = *custom;
    }
    if (!hotKey) {
        m_settings.remove(name, false);
        log(LoggingLevel::error, "Shortcut configuration for some action was not provided", {{"signatures", name}},
            "registerDefaultHotKeys()");
        return;
    }
    if (m_settings.isEnabled(*hotKey)) {
        // Kept when the session turned out to have no global shortcuts at all.
        if (!registerHotKey(hotKey) && !unavailableReason())
            m_settings.remove(name, false);
    } else {
        storeActive(hotKey);
    }
}

Expected<HotKeysEventManager::HotKeyPtr> HotKeysEventManager::makeCustomHotKey(const std::string& name,
                                                                               const std::vector<std::string>& keys,
                                                                               HotKeyParser parser)
{
    auto signature = Signatures::fromRawValue(name);
    if (!signature)
        return makeUnexpected(HotKeyErrors::incorrectSignature(name));
    parser.setSignature(*signature);
    if (auto parsed = parser.parse(keys); !parsed)
        return makeUnexpected(parsed.error());
    if (!parser.signature() || !parser.modifiers() || !parser.keyCode())
        return HotKeyPtr();
    auto actionHandler = handler(*signature);
    if (!actionHandler)
        return makeUnexpected(HotKeyErrors::handlerNotFound());
    auto hotKey = std::make_shared<CustomHotKey>(static_cast<int>(HotKeyID::openSearchCustomHotKey),
                                                 std::string(Signatures::rawValue(*signature)),
                                                 std::make_shared<const KeyCombo>(KeyCombo{*parser.modifiers()}),
                                                 *parser.keyCode(), actionHandler);
    for (const auto& active : activeList())
        if (active->keyCombo() == hotKey->keyCombo() && active->keyCode() == hotKey->keyCode())
            return makeUnexpected(HotKeyErrors::hotKeyAlreadyExists(hotKey->name()));
    return HotKeyPtr(hotKey);
}

void HotKeysEventManager::reset()
{
    for (const auto& hotKey : activeList()) {
        if (unregisterHotKey(hotKey)) {
            const std::uint32_t signature = fourCharCode(hotKey->name());
            m_syncQueue->async([this, self = shared_from_this(), signature, hotKey] {
                if (auto entry = m_activeHotKeys.find(signature); entry != m_activeHotKeys.end() && entry->second == hotKey)
                    m_activeHotKeys.erase(entry);
            });
        }
    }
    m_settings.removeAll();
}

Status HotKeysEventManager::registerCustomHotKey(const std::string& name, const std::vector<std::string>& keys)
{
    if (auto reason = unavailableReason())
        return makeUnexpected(HotKeyErrors::unavailable(*reason));
    auto made = makeCustomHotKey(name, keys, HotKeyParser());
    if (!made)
        return makeUnexpected(made.error());
    HotKeyPtr hotKey = *made;
    if (!hotKey)
        return makeUnexpected(HotKeyErrors::customRegister(HotKeyErrors::CustomRegister::parsingError));
    HotKeyPtr old = activeHotKey(*hotKey);
    if (!m_settings.isEnabled(*hotKey)) {
        // The action is switched off: the new keys are kept and listed, and registered when it is
        // switched on again. The old hot key holds no registration to release.
        if (old && !unregisterHotKey(old))
            return makeUnexpected(HotKeyErrors::customRegister(HotKeyErrors::CustomRegister::unregisterOldError));
        storeActive(hotKey);
    } else {
        if (!registerHotKey(hotKey))
            return makeUnexpected(HotKeyErrors::customRegister(HotKeyErrors::CustomRegister::registerNewError));
        if (old && !unregisterHotKey(old))
            return makeUnexpected(HotKeyErrors::customRegister(HotKeyErrors::CustomRegister::unregisterOldError));
    }
    if (old)
        m_settings.remove(old->name(), false);
    m_settings.save(*hotKey, false);
    return {};
}

Status HotKeysEventManager::enable(const std::string& name)
{
    if (auto reason = unavailableReason())
        return makeUnexpected(HotKeyErrors::unavailable(*reason));
    auto hotKey = activeHotKey(name);
    if (!hotKey)
        return makeUnexpected(HotKeyErrors::enabling(HotKeyErrors::Enabling::notFound));
    if (m_settings.isEnabled(*hotKey))
        return makeUnexpected(HotKeyErrors::enabling(HotKeyErrors::Enabling::alreadyEnabled));
    if (!enable(hotKey))
        return makeUnexpected(HotKeyErrors::enabling(HotKeyErrors::Enabling::cannotBeEnabled));
    return {};
}

Status HotKeysEventManager::disable(const std::string& name)
{
    auto hotKey = activeHotKey(name);
    if (!hotKey)
        return makeUnexpected(HotKeyErrors::enabling(HotKeyErrors::Enabling::notFound));
    if (!m_settings.isEnabled(*hotKey))
        return makeUnexpected(HotKeyErrors::enabling(HotKeyErrors::Enabling::alreadyDisabled));
    if (!disable(hotKey))
        return makeUnexpected(HotKeyErrors::enabling(HotKeyErrors::Enabling::cannotBeDisabled));
    return {};
}

nlohmann::json HotKeysEventManager::shortcutsPayload() const
{
    nlohmann::json payload = nlohmann::json::array();
    for (const auto& hotKey : activeList())
        payload.push_back({{"name", hotKey->name()},
                           {"shortcut", hotKey->shortcutText()},
                           {"status", m_settings.isEnabled(*hotKey) ? "enabled" : "disabled"}});
    return payload;
}

HotKeysEventManager::HotKeyPtr HotKeysEventManager::activeHotKey(const HotKey& sameActionAs) const
{
    HotKeyPtr found;
    const std::uint32_t signature = fourCharCode(sameActionAs.name());
    m_syncQueue->sync([&] {
        if (auto entry = m_activeHotKeys.find(signature); entry != m_activeHotKeys.end())
            found = entry->second;
    });
    return found;
}

HotKeysEventManager::HotKeyPtr HotKeysEventManager::activeHotKey(const std::string& named) const
{
    for (const auto& hotKey : activeList())
        if (hotKey->name() == named)
            return hotKey;
    return nullptr;
}

HotKeysEventManager::HotKeyPtr HotKeysEventManager::activeOpenSearchHotKeyIfEnabled() const
{
    auto hotKey = activeHotKey(std::string(Signatures::rawValue(Signature::openSearch)));
    if (hotKey && m_settings.isEnabled(*hotKey))
        return hotKey;
    return nullptr;
}

std::function<void()> HotKeysEventManager::handler(Signature signature) const
{
    for (const auto& hotKey : m_defaultHotKeys)
        if (hotKey->name() == Signatures::rawValue(signature))
            return hotKey->handler();
    return nullptr;
}
