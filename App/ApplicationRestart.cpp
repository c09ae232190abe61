/*
 * Carries a restart through the shutdown in two flags: a request sets the first, the start of the
 * termination moves it into the second, and the relaunch at the end looks at the second alone. A
 * request that comes after the termination started therefore does not make that termination
 * relaunch.
 */
#include "App/ApplicationRestart.h"

#include <unistd.h>

#include "App/ApplicationRelauncher.h"
#include "Common/Logger/Logger.h"

ApplicationRestart::ApplicationRestart(std::filesystem::path executablePath, std::vector<std::string> arguments,
                                       std::vector<std::string> openURLs)
    : m_executablePath(std::move(executablePath)), m_arguments(std::move(arguments)), m_openURLs(std::move(openURLs))
{
}

void ApplicationRestart::requestRestart()
{
    m_shouldRelaunchAfterExit = true;
}

void ApplicationRestart::terminationStarted()
{
    m_willRelaunchAfterExit = m_shouldRelaunchAfterExit;
    m_shouldRelaunchAfterExit = false;
}

void ApplicationRestart::openURLsHandled()
{
    m_openURLsHandled = true;
}

void ApplicationRestart::relaunchIfRequested() const
{
    if (!m_willRelaunchAfterExit)
        return;
    // URLs the program was started with and has not handled yet go to the new process.
    auto arguments =
        ApplicationRelauncher::restartArguments(m_arguments, m_openURLsHandled ? std::vector<std::string>() : m_openURLs);
    if (!m_openURLsHandled && !m_openURLs.empty())
        Logger::sharedLogger()->info("Passing the start's URLs on to the relaunch", {{"count", m_openURLs.size()}});
    // This process is still running at this point, so its own process id goes along with the path
    // and the arguments.
    if (!ApplicationRelauncher::relaunch(::getpid(), m_executablePath, arguments))
        Logger::sharedLogger()->error("Cannot relaunch the application");  // the application stays ended
}
