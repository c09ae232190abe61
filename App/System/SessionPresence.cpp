/*
 * Decides whether the desktop session named by an environment can still be reached. capture probes
 * the display and the bus once and records which of them answered; isPresent later probes just
 * those again, using the environment copied at capture. namedSessionReachable is the stricter
 * check for a start: there, a part that is named but does not answer counts as a failure.
 */
#include "App/System/SessionPresence.h"

#include "Platform/Network/UnixSocketProbe.h"
#include "Platform/Process/ProcessEnvironment.h"
#include "Platform/UI/DisplayProbe.h"

namespace {

std::string valueOf(const SessionPresence::Environment& environment, const char* key)
{
    auto found = environment.find(key);
    return found == environment.end() ? std::string() : found->second;
}

// A display is named when the environment points Qt at a real windowing system (offscreen runs have none).
bool namesDisplay(const SessionPresence::Environment& environment)
{
    auto platform = valueOf(environment, "QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return !valueOf(environment, "DISPLAY").empty() || !valueOf(environment, "WAYLAND_DISPLAY").empty();
}

}  // namespace

bool SessionPresence::isBusReachable(const std::string& address)
{
    // Without a ';' find gives npos and substr keeps the whole address.
    auto first = address.substr(0, address.find(';'));
    if (!first.starts_with("unix:"))
        return true;
    auto keys = first.substr(5);
    // Walks the comma-separated keys until one names a socket. For "unix:guid=ab,path=/run/bus"
    // the first pass reads "guid=ab" (end 7), the second starts at 8 and probes "/run/bus". An
    // address with neither key falls out of the loop and counts as reachable.
    for (std::size_t start = 0; start <= keys.size();) {
        auto end = keys.find(',', start);
        auto pair = keys.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.starts_with("path="))
            return unixSocketAcceptsConnections(pair.substr(5), false);
        if (pair.starts_with("abstract="))
            return unixSocketAcceptsConnections(pair.substr(9), true);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

SessionPresence::SessionPresence(Environment environment, bool watchesDisplay, bool watchesBus)
    : m_environment(std::move(environment)), m_watchesDisplay(watchesDisplay), m_watchesBus(watchesBus)
{
}

SessionPresence::Environment SessionPresence::processEnvironment() { return currentProcessEnvironment(); }

SessionPresence SessionPresence::capture(const Environment& environment)
{
    // A display that does not answer now is left unwatched; otherwise the first isPresent would
    // report the end of a session that was never seen.
    bool display = namesDisplay(environment) && DisplayProbe::isDisplayReachable(environment);
    auto bus = valueOf(environment, "DBUS_SESSION_BUS_ADDRESS");
    bool watchesBus = !bus.empty() && isBusReachable(bus);
    return SessionPresence(environment, display, watchesBus);
}

SessionPresence SessionPresence::capture() { return capture(processEnvironment()); }

bool SessionPresence::isPresent() const
{
    if (m_watchesDisplay && !DisplayProbe::isDisplayReachable(m_environment))
        return false;
    if (m_watchesBus && !isBusReachable(valueOf(m_environment, "DBUS_SESSION_BUS_ADDRESS")))
        return false;
    return true;
}

bool SessionPresence::namedSessionReachable(const Environment& environment)
{
    if (namesDisplay(environment) && !DisplayProbe::isDisplayReachable(environment))
        return false;
    auto bus = valueOf(environment, "DBUS_SESSION_BUS_ADDRESS");
    // An environment that names no bus passes, since there is nothing to lose.
    return bus.empty() || isBusReachable(bus);
}
