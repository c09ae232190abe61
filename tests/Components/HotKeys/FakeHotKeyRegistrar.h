// A registrar that grabs nothing: it refuses the combinations a test marks as taken by another program,
// and press() runs the press handler as a real key press would.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Platform/HotKeys/HotKeyRegistrar.h"

// Thread-safe: all methods.
class FakeHotKeyRegistrar final : public HotKeyRegistrar {
public:
    explicit FakeHotKeyRegistrar(std::optional<std::string> unavailable = std::nullopt) : m_unavailable(std::move(unavailable)) {}

    void setPressHandler(PressHandler handler) override
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    Expected<Registration> registerHotKey(HotKeyGrab grab, std::uint32_t signature, std::uint32_t id) override
    {
        std::lock_guard lock(m_mutex);
        ++m_attempts;
        if (m_unavailableOnRegistration)
            m_unavailable = std::exchange(m_unavailableOnRegistration, std::nullopt);
        if (m_unavailable)
            return makeUnexpected(Error::make(kErrorDomain, kUnavailable, *m_unavailable));
        auto key = std::pair(grab.modifiers, grab.keysym);
        if (m_taken.contains(key))
            return makeUnexpected(Error::make(kErrorDomain, kRefused, "taken"));
        for (const auto& [registration, held] : m_registered)
            if (held.grab == key)
                return makeUnexpected(Error::make(kErrorDomain, kRefused, "taken by us"));
        m_registered[m_next] = {key, signature, id};
        return m_next++;
    }
    Status unregisterHotKey(Registration registration) override
    {
        std::lock_guard lock(m_mutex);
        if (m_failUnregister || !m_registered.erase(registration))
            return makeUnexpected(Error::make(kErrorDomain, kNotRegistered, "not registered"));
        return {};
    }
    std::optional<std::string> unavailableReason() const override
    {
        std::lock_guard lock(m_mutex);
        return m_unavailable;
    }
    // The session turns out to have no global shortcuts on the next registration (as a portal that makes
    // no sessions does): that one fails, and from then on the reason is known.
    void becomeUnavailableOnRegistration(std::string reason)
    {
        std::lock_guard lock(m_mutex);
        m_unavailableOnRegistration = std::move(reason);
    }
    int attempts() const
    {
        std::lock_guard lock(m_mutex);
        return m_attempts;
    }

    // Another program holds the combination.
    void take(std::uint32_t modifiers, std::uint32_t keysym)
    {
        std::lock_guard lock(m_mutex);
        m_taken.insert({modifiers, keysym});
    }
    void failUnregistering()
    {
        std::lock_guard lock(m_mutex);
        m_failUnregister = true;
    }
    // Presses the combination; false when nothing of ours holds it.
    bool press(std::uint32_t modifiers, std::uint32_t keysym)
    {
        PressHandler handler;
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [registration, held] : m_registered)
                if (held.grab == std::pair(modifiers, keysym)) {
                    handler = m_handler;
                    signature = held.signature;
                    id = held.id;
                }
        }
        if (!handler)
            return false;
        handler(signature, id);
        return true;
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> registered() const
    {
        std::lock_guard lock(m_mutex);
        std::set<std::pair<std::uint32_t, std::uint32_t>> grabs;
        for (const auto& [registration, held] : m_registered)
            grabs.insert(held.grab);
        return grabs;
    }

private:
    struct Held {
        std::pair<std::uint32_t, std::uint32_t> grab;
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
    };

    mutable std::mutex m_mutex;
    std::optional<std::string> m_unavailable;
    std::optional<std::string> m_unavailableOnRegistration;
    int m_attempts = 0;
    PressHandler m_handler;
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_taken;
    std::map<Registration, Held> m_registered;
    Registration m_next = 1;
    bool m_failUnregister = false;
};
