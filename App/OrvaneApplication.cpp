#include "App/OrvaneApplication.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/QtEventLoop.h"

namespace {

constexpr long kSignalPollNanoseconds = 200'000'000;  // the watcher notices the end of run() this quickly
constexpr int kSessionCheckPolls = 10;  // the session's display and bus are checked every 2 s

sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

void OrvaneApplication::blockTerminationSignals()
{
    auto signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

OrvaneApplication::OrvaneApplication(std::shared_ptr<OrvaneApplicationDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

void OrvaneApplication::setEventLoop(std::unique_ptr<QtEventLoop> eventLoop) { m_eventLoop = std::move(eventLoop); }

OrvaneApplication::~OrvaneApplication()
{
    m_stopSignalWatcher = true;
    if (m_signalWatcher.joinable())
        m_signalWatcher.join();
}

int OrvaneApplication::run()
{
    m_session = SessionPresence::capture();
    m_signalWatcher = std::thread([this] { watchSignals(); });
    DispatchQueue::main()->async([this] {
        m_delegate->applicationWillFinishLaunching();
        m_delegate->applicationDidFinishLaunching();
    });
    int status = 0;
    if (m_eventLoop) {
        m_eventLoop->setDisplayLostHandler([this] { return endAfterDisplayLoss(); });
        status = m_eventLoop->run();
    } else {
        MainQueue::run();
    }
    m_stopSignalWatcher = true;
    if (m_signalWatcher.joinable())
        m_signalWatcher.join();
    return status;
}

int OrvaneApplication::endAfterDisplayLoss()
{
    // As at log-out: the windows went with the display, and nobody is left to answer a confirmation. The
    // drives still go in order (the daemons hear of it over IPC, not through the display).
    // The termination runs on the main queue headless once this returns (a termination under way goes on
    // there), and the process ends when finishTermination stops it.
    Logger::sharedLogger()->info("The display's connection broke: quitting");
    m_delegate->applicationLostItsDisplay(std::chrono::steady_clock::now() + QtEventLoop::kEndAfterLossBound);
    m_stopSignalWatcher = true;  // the session's end it watches for is this one
    if (!m_terminating)
        terminateUnattended();
    return 0;
}

void OrvaneApplication::watchSignals()
{
    auto signals = terminationSignals();
    bool sessionEnded = false;
    for (int poll = 1; !m_stopSignalWatcher; ++poll) {
        timespec wait{0, kSignalPollNanoseconds};
        int received = sigtimedwait(&signals, nullptr, &wait);
        if (!sessionEnded && poll % kSessionCheckPolls == 0 && m_session && !m_session->isPresent()) {
            // As at log-out: the windows and notifications went with the session, and nobody is left to
            // answer them.
            sessionEnded = true;
            Logger::sharedLogger()->info("The desktop session ended: quitting",
                                         {{"display", m_session->watchesDisplay()}, {"bus", m_session->watchesBus()}});
            terminateUnattended();
            continue;
        }
        if (received <= 0)
            continue;
        Logger::sharedLogger()->info("Termination signal received", {{"signal", received}});
        terminateUnattended();
    }
}

void OrvaneApplication::terminate()
{
    DispatchQueue::main()->async([this] { terminateOnMainQueue(); });
}

void OrvaneApplication::terminateUnattended()
{
    DispatchQueue::main()->async([this] {
        if (m_terminating)
            return;
        m_delegate->applicationWillTerminateUnattended();
        terminateOnMainQueue();
    });
}

void OrvaneApplication::restart()
{
    DispatchQueue::main()->async([this] {
        m_delegate->applicationWillRestart();
        terminateOnMainQueue();
    });
}

void OrvaneApplication::terminateOnMainQueue()
{
    if (m_terminating || m_awaitingReply)
        return;  // one termination at a time
    switch (m_delegate->applicationShouldTerminate()) {
    case TerminateReply::cancel:
        return;
    case TerminateReply::later:
        m_awaitingReply = true;
        return;
    case TerminateReply::now:
        finishTermination();
        return;
    }
}

void OrvaneApplication::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    DispatchQueue::main()->async([this, shouldTerminate] {
        if (!m_awaitingReply)
            return;
        m_awaitingReply = false;
        if (shouldTerminate)
            finishTermination();
    });
}

void OrvaneApplication::finishTermination()
{
    if (m_terminating)
        return;
    m_terminating = true;
    m_delegate->applicationWillTerminate();
    if (m_eventLoop)
        m_eventLoop->stop();
    else
        MainQueue::stop();
}
