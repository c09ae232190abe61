// xdotool, as the tests that drive a display's windows call it: bounded, its output as lines.
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Process/ProcessRunner.h"

namespace orvane_test {

// xdotool's non-empty output lines; empty when it finds nothing or fails.
inline std::vector<std::string> xdotool(const std::vector<std::string>& arguments,
                                        std::chrono::seconds timeout = std::chrono::seconds(20))
{
    auto result = ProcessRunner::run("xdotool", arguments, ProcessOptions{timeout, std::nullopt});
    std::vector<std::string> lines;
    if (!result || !result->succeeded())
        return lines;
    std::istringstream stream(result->standardOutput);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Whether xdotool ran its commands to the end.
inline bool xdotoolSucceeds(const std::vector<std::string>& arguments,
                            std::chrono::seconds timeout = std::chrono::seconds(20))
{
    auto result = ProcessRunner::run("xdotool", arguments, ProcessOptions{timeout, std::nullopt});
    return result && result->succeeded();
}

}  // namespace orvane_test
