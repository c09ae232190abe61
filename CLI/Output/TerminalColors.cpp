#include "CLI/Output/TerminalColors.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

bool TerminalColors::colorsEnabled()
{
    const char* term = std::getenv("TERM");
    if (!term)
        return false;
    std::string lowered(term);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered != "dumb" && ::isatty(STDOUT_FILENO) == 1;
}

std::string TerminalColors::paint(const std::string& text, int color)
{
    return paint(text, color, colorsEnabled());
}

std::string TerminalColors::paint(const std::string& text, int color, bool enabled)
{
    if (!enabled)
        return text;
    return "\x1b[" + std::to_string(color) + "m" + text + "\x1b[0m";
}

void StderrOutputStream::write(const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (count <= 0)
            return;  // nothing more can be reported
        written += static_cast<size_t>(count);
    }
}
