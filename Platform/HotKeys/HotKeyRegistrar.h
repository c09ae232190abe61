// The operating system's side of the global shortcuts: a registrar grabs a key with modifiers for the
// whole desktop session and reports each press. The hot-key manager above it decides which shortcut to
// grab; the registrar only grabs, releases and tells.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"

// One grab: modifier bits (HotKeyRegistrar::kSuper...) and an X keysym (XK_a ... XK_z, XK_space).
struct HotKeyGrab {
    std::uint32_t modifiers = 0;
    std::uint32_t keysym = 0;
};

// Interface. Thread-safe: all methods. Presses arrive on the queue the implementation was given.
class HotKeyRegistrar {
public:
    using Registration = std::uint64_t;
    // The signature code and id handed to registerHotKey for the grab that was pressed.
    using PressHandler = std::function<void(std::uint32_t signature, std::uint32_t id)>;

    static constexpr std::uint32_t kSuper = 1u << 0;    // the Command key of global shortcuts
    static constexpr std::uint32_t kShift = 1u << 1;
    static constexpr std::uint32_t kAlt = 1u << 2;      // the Option key
    static constexpr std::uint32_t kControl = 1u << 3;

    static constexpr const char* kErrorDomain = "com.orvane.hotkeys.registrar";
    static constexpr int kRefused = 1;      // another program holds the combination
    static constexpr int kUnavailable = 2;  // this desktop session offers no global shortcuts
    static constexpr int kUnknownKey = 3;   // the keyboard map has no key for the keysym
    static constexpr int kNotRegistered = 4;

    static constexpr const char* kUnavailableText = "Global keyboard shortcuts are not available in this desktop session.";

    virtual ~HotKeyRegistrar() = default;

    // Set once, before the first registration; presses before that are dropped.
    virtual void setPressHandler(PressHandler handler) = 0;
    // Grabs the combination exclusively. Errors: kRefused when another client holds it, kUnavailable,
    // kUnknownKey. Nothing stays grabbed after an error.
    [[nodiscard]] virtual Expected<Registration> registerHotKey(HotKeyGrab grab, std::uint32_t signature, std::uint32_t id) = 0;
    // Releases a registration. Error kNotRegistered for one that is not (or no longer) registered.
    [[nodiscard]] virtual Status unregisterHotKey(Registration registration) = 0;
    // Why this session has no global shortcuts (kUnavailableText), or none when it has them.
    virtual std::optional<std::string> unavailableReason() const = 0;
};
