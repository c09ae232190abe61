#include "Platform/UI/QtEventLoop.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/DisplayProbe.h"

namespace {

constexpr auto kDelayedTaskPoll = std::chrono::milliseconds(50);  // as the headless loop's wait

// The end after the display's loss normally ends within a fraction of a second, and within about 2 s
// with a service that does not answer (the drives' unmount, then the analytics' last send, cut off after
// 1 s, or sooner so that it ends well before the bound); a task that waits for good (on a lock a display library's frame still
// holds, say) would otherwise keep the process for ever. The watchdog (QtEventLoop::kEndAfterLossBound)
// then ends the process with the end's status.
// Xlib's I/O error handler (and the Wayland platform's) ends the process as soon as the message handler
// returns, on whichever thread saw the broken connection: that thread is held while the main thread's end
// runs, and ends the process itself once the hold is over (the main thread may never come to the end).
// The hold starts at the loss, a moment before the main thread's watchdog does.
constexpr auto kOtherThreadHold = QtEventLoop::kEndAfterLossBound + std::chrono::milliseconds(500);
std::atomic<bool> gActive = false;

// The status the process ends with after the display's loss: the display-lost handler's once it answered,
// else that of Qt's own end.
std::atomic<int> gEndStatus{1};

// Ends the process at once with the end's status, saying why on standard error (write(2) takes no lock a
// stuck thread could hold).
[[noreturn]] void endNow(const char* why)
{
    (void)!::write(STDERR_FILENO, why, std::strlen(why));
    std::_Exit(gEndStatus.load());
}

// The loop whose end runs first in the process's exit once the display is lost.
std::atomic<QtEventLoop*> gEndingLoop{nullptr};

// The loop that watches Qt's messages while it runs, and the handler it replaced (set on the main thread
// around exec(); read by the message handler on any thread).
std::atomic<QtEventLoop*> gWatchingLoop{nullptr};
std::atomic<QtMessageHandler> gPreviousMessageHandler{nullptr};

// Qt's words before it ends the process for a broken connection to the display: the xcb platform's check
// in its loop and Xlib's I/O error handler ("The X11 connection broke"), and the Wayland platform's ("The
// Wayland connection broke").
bool saysDisplayConnectionBroke(const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke"));
}

}  // namespace

std::unique_ptr<QtEventLoop> QtEventLoop::createIfDisplayReachable(int& argc, char** argv)
{
    if (!DisplayProbe::isDisplayReachable())
        return nullptr;
    return std::unique_ptr<QtEventLoop>(new QtEventLoop(argc, argv));
}

QtEventLoop::QtEventLoop(int& argc, char** argv)
{
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    m_application = std::make_unique<QApplication>(argc, argv);
    m_application->setApplicationName("OrvaneConnect");
    gActive = true;
}

QtEventLoop::~QtEventLoop()
{
    MainQueue::setWakeupHandler(nullptr);
    gActive = false;
}

bool QtEventLoop::isActive() { return gActive; }

void QtEventLoop::setDisplayLostHandler(std::function<int()> handler) { m_displayLostHandler = std::move(handler); }

// Qt keeps a message logged from inside the handler from coming back to it.
struct QtMessageWatcher {
    static void watch(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (auto previous = gPreviousMessageHandler.load())
            previous(type, context, message);
        auto* loop = gWatchingLoop.load();
        if (loop && saysDisplayConnectionBroke(message))
            loop->displayConnectionBroke(type == QtFatalMsg);
    }
    // The exit's first handler once the display is lost (registered last, it runs before all others).
    static void endAtExit()
    {
        if (auto* loop = gEndingLoop.load())
            loop->endAfterDisplayLoss();
    }
};

void QtEventLoop::displayConnectionBroke(bool fatal)
{
    if (!m_displayLostHandler)
        return;  // Qt ends the process
    if (QThread::currentThread() != m_application->thread()) {
        // The main thread takes over (unless Qt's loop there sees the broken connection first), and this
        // thread waits for it to end the process.
        QMetaObject::invokeMethod(
            m_application.get(),
            [this] {
                if (!m_displayLost)
                    displayConnectionBroke(true);
            },
            Qt::QueuedConnection);
        std::this_thread::sleep_for(kOtherThreadHold);
        endNow("The display's connection broke: the end did not come in time, ending\n");
    }
    if (m_displayLost.exchange(true)) {
        // The dead connection again, from inside the end's own work: the end goes on from here, in this
        // task's frames (the display library's among them), which are never returned to nor unwound.
        if (m_endingAfterLoss) {
            MainQueue::abandonCurrentTask();
            runEndAndExit();
        }
        return;
    }
    // Qt's loop never runs again: the main queue's tasks are no longer posted into it.
    MainQueue::setWakeupHandler(nullptr);
    gEndingLoop = this;
    std::atexit(&QtMessageWatcher::endAtExit);
    // Qt ends the process when this returns (exit(1)); a fatal message would abort instead.
    if (fatal)
        std::exit(1);
}

void QtEventLoop::endAfterDisplayLoss()
{
    m_endingAfterLoss = true;
    std::thread([] {
        std::this_thread::sleep_for(QtEventLoop::kEndAfterLossBound);
        endNow("The display's connection broke: the end took too long, ending\n");
    }).detach();
    gEndStatus = m_displayLostHandler();
    runEndAndExit();
}

void QtEventLoop::runEndAndExit()
{
    // A stop asked of Qt's loop before the loss never comes again (the end was done then): the headless
    // run takes what is queued and ends, instead of waiting for a stop nobody sends.
    if (!m_stopAsked)
        (void)MainQueue::runUntil([this] { return m_stoppedAfterLoss.load(); }, QtEventLoop::kEndAfterLossBound);
    MainQueue::drain();
    std::fflush(nullptr);
    std::_Exit(gEndStatus.load());
}

int QtEventLoop::run()
{
    auto* application = m_application.get();
    auto pending = std::make_shared<std::atomic<bool>>(false);
    MainQueue::setWakeupHandler([application, pending] {
        // One posted drain at a time; the drain takes everything queued by then.
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            application,
            [pending] {
                pending->store(false);
                MainQueue::drain();
            },
            Qt::QueuedConnection);
    });
    QTimer delayed;
    QObject::connect(&delayed, &QTimer::timeout, [] { MainQueue::drain(); });
    delayed.start(kDelayedTaskPoll);
    MainQueue::drain();
    gPreviousMessageHandler = qInstallMessageHandler(&QtMessageWatcher::watch);
    gWatchingLoop = this;
    int status = m_application->exec();
    gWatchingLoop = nullptr;
    qInstallMessageHandler(gPreviousMessageHandler.load());
    delayed.stop();
    MainQueue::setWakeupHandler(nullptr);
    MainQueue::drain();
    return status;
}

void QtEventLoop::stop()
{
    if (m_displayLost) {
        m_stoppedAfterLoss = true;  // the headless run after the display's loss
        MainQueue::stop();
        return;
    }
    m_stopAsked = true;
    // exit(), not quit(): quit() asks every window to close first and is refused by a window that will
    // not (an alert whose buttons all accept), which would keep the application running.
    QMetaObject::invokeMethod(m_application.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
