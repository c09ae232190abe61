// Whether the application ends in a restart, and the restart itself: a restart asked for before the
// termination makes that termination relaunch the program once it has ended; the URLs the program was
// started with and has not handled yet go to the new process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Owner: the application delegate. Main queue: every method.
class ApplicationRestart {
public:
    // `executablePath` and `arguments`: the program to start again and its own arguments; `openURLs`: the
    // URLs the program was started with.
    ApplicationRestart(std::filesystem::path executablePath, std::vector<std::string> arguments,
                       std::vector<std::string> openURLs);

    // A restart was asked for: the next termination relaunches.
    void requestRestart();
    // The termination starts: it relaunches when a restart was asked for (the request is taken).
    void terminationStarted();
    // The start's URLs were handed on: a relaunch no longer passes them.
    void openURLsHandled();
    // At the end of the termination: starts the program again when this termination relaunches.
    void relaunchIfRequested() const;

private:
    // Set once in the constructor.
    const std::filesystem::path m_executablePath;
    const std::vector<std::string> m_arguments;
    const std::vector<std::string> m_openURLs;
    // Main queue only.
    bool m_shouldRelaunchAfterExit = false;
    bool m_willRelaunchAfterExit = false;
    bool m_openURLsHandled = false;
};
