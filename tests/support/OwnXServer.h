// An X server of a test's own (Xvfb), which the test can end under the programs that draw on it, as a
// log-out ends the user's: it picks a free display number itself (-displayfd, which takes the number's
// lock atomically) and writes it to its output. Ended with the object.
#pragma once

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ChildProcesses.h"
#include "tests/support/WaitFor.h"

// Not thread-safe: one owner (the test).
class OwnXServer {
public:
    // Starts the server with its output and log in `folder` and waits (bounded) for its display number.
    testing::AssertionResult start(const std::filesystem::path& folder, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        if (!m_server.start("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"},
                            {"PATH=/usr/bin:/bin"}, ChildProcess::Files{folder / "xvfb-display.txt", folder / "xvfb.log", std::nullopt, false}))
            return testing::AssertionFailure() << "Xvfb could not be started";
        std::string number;
        if (!waitFor(
                [&] {
                    auto text = readAll(folder / "xvfb-display.txt");
                    if (text.empty() || text.back() != '\n')
                        return false;
                    number = text.substr(0, text.size() - 1);
                    return true;
                },
                timeout, std::chrono::milliseconds(20)))
            return testing::AssertionFailure() << "Xvfb named no display\n" << readAll(folder / "xvfb.log");
        m_display = ":" + number;
        return testing::AssertionSuccess();
    }
    // The DISPLAY value of the server.
    const std::string& display() const { return m_display; }
    // The server ends as at a log-out: its clients' connections break.
    void end() { m_server.kill(SIGTERM); }

private:
    static std::string readAll(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    ChildProcess m_server;
    std::string m_display;
};
