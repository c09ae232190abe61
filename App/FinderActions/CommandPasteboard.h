// The clipboard through the desktop's clipboard programs, for an application without a toolkit display:
// "wl-copy" on a Wayland session, else "xclip -selection clipboard". The text goes to the program on its
// standard input (never as an argument, never through a shell).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Services/UIActionService/Links/OVPasteboard.h"

// Stateless. Thread-safe: all methods; setString blocks its caller until the program has taken the text
// (at most kTimeout, then the program is ended).
class CommandPasteboard final : public OVPasteboard {
public:
    static constexpr auto kTimeout = std::chrono::seconds(5);  // a clipboard program that hangs must not hold the caller

    void setString(const std::string& text) override;

    // The program and its arguments for the session the process runs in.
    static std::vector<std::string> commandLine();
    // Runs the program with the text on its standard input; true when it exited with status 0.
    static bool run(const std::vector<std::string>& commandLine, const std::string& text);
};
