// The registrar of a desktop session without global shortcuts (Wayland without the global-shortcuts
// portal, or no display at all): every registration is refused with the text the user sees.
#pragma once

#include "Platform/HotKeys/HotKeyRegistrar.h"

// Stateless; thread-safe.
class UnavailableHotKeyRegistrar final : public HotKeyRegistrar {
public:
    void setPressHandler(PressHandler) override {}
    Expected<Registration> registerHotKey(HotKeyGrab, std::uint32_t, std::uint32_t) override
    {
        return makeUnexpected(Error::make(kErrorDomain, kUnavailable, kUnavailableText,
                                          {{Error::kLocalizedDescriptionKey, kUnavailableText}}));
    }
    Status unregisterHotKey(Registration) override
    {
        return makeUnexpected(Error::make(kErrorDomain, kNotRegistered, "not registered"));
    }
    std::optional<std::string> unavailableReason() const override { return std::string(kUnavailableText); }
};
