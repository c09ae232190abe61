// The tool's colour rule and the stream it reports on: colours only when TERM is set, is not "dumb" in
// any case, and standard output is a terminal (also for text written to standard error).
#pragma once

#include <string>

// Stateless; thread-safe.
struct TerminalColors {
    static constexpr int kRed = 31;    // failure report
    static constexpr int kGreen = 32;  // group and command names of the tree help
    static constexpr int kBlue = 34;   // argument and option names of the tree help

    // Reads TERM and tests standard output on every call.
    static bool colorsEnabled();
    // ESC "[" colour "m" text ESC "[0m" when colours are on, else the text alone.
    static std::string paint(const std::string& text, int color);
    static std::string paint(const std::string& text, int color, bool enabled);
};

// Stateless: writes the bytes of a text to standard error at once, adding nothing.
struct StderrOutputStream {
    static void write(const std::string& text);
};
