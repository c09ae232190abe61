// The desktop session the application was started in: the display (an X server or a Wayland compositor)
// and the D-Bus session bus its environment names. A session that ends takes both away; an application left
// running without them would outlive its user's session (a relaunched copy most of all, since it runs
// detached), so the application watches them and quits as it does at log-out.
#pragma once

#include <map>
#include <string>

// Immutable after construction. Thread-safe: all methods.
class SessionPresence {
public:
    using Environment = std::map<std::string, std::string>;

    // The environment variable a relaunch sets for the new process: "1" when it was started for a session
    // that may be gone by the time it runs.
    static constexpr const char* kRelaunchedVariable = "ORVANE_RELAUNCHED";

    // What of the session `environment` names and can be reached now: a display that answers, a session
    // bus that accepts a connection. A part not named, or not reachable now, is not watched.
    static SessionPresence capture(const Environment& environment);
    static SessionPresence capture();
    static Environment processEnvironment();

    // True while every watched part still answers.
    bool isPresent() const;
    // A relaunched process checks what its environment names before it starts: false when the environment
    // names a display or a session bus that cannot be reached (the session it was started for is over).
    static bool namedSessionReachable(const Environment& environment);

    bool watchesDisplay() const { return m_watchesDisplay; }
    bool watchesBus() const { return m_watchesBus; }

    // Whether the session bus address (a "unix:path=" or "unix:abstract=" address, the first of a list)
    // accepts a connection. True for an address of another kind, which cannot be checked this way.
    static bool isBusReachable(const std::string& address);

private:
    SessionPresence(Environment environment, bool watchesDisplay, bool watchesBus);

    // Set once in the constructor.
    Environment m_environment;
    bool m_watchesDisplay = false;
    bool m_watchesBus = false;
};
