/*
 * Chooses a hot-key backend from environment variables and falls back to a refusing one when there
 * is no session or the backend cannot be created.
 */
#include "Platform/HotKeys/HotKeyRegistrarFactory.h"

#include <cstdlib>
#include <string_view>

#include "Platform/HotKeys/PortalHotKeyRegistrar.h"
#include "Platform/HotKeys/UnavailableHotKeyRegistrar.h"
#include "Platform/HotKeys/X11HotKeyRegistrar.h"

namespace {
std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads as an empty one, so callers need no null check.
    return value ? std::string_view(value) : std::string_view();
}
}  // namespace

HotKeyRegistrarFactory::Session HotKeyRegistrarFactory::currentSession()
{
    // Tested before DISPLAY, which is often set under Wayland too, for XWayland.
    if (environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").empty())
        return Session::wayland;
    if (!environment("DISPLAY").empty())
        return Session::x11;
    return Session::none;
}

std::unique_ptr<HotKeyRegistrar> HotKeyRegistrarFactory::registrarForCurrentSession(DispatchQueuePtr pressQueue)
{
    auto session = currentSession();
    if (session == Session::x11) {
        if (auto registrar = X11HotKeyRegistrar::create(std::move(pressQueue)))
            return std::move(*registrar);
    } else if (session == Session::wayland) {
        if (auto registrar = PortalHotKeyRegistrar::create(std::move(pressQueue)))
            return std::move(*registrar);
    }
    // Reached also when create fails, so the caller gets a registrar in every case and the
    // creation error is not passed on.
    return std::make_unique<UnavailableHotKeyRegistrar>();
}
