#include "Platform/UI/QtEventLoop.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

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
// Xlib's I/O error handler (and the Wayland platform's) ends the process as soon as the message handler
// returns, on whichever thread saw the broken connection: that thread is held while the main thread ends
// the application in order. Far longer than that end takes.
constexpr auto kOtherThreadHold = std::chrono::minutes(2);
std::atomic<bool> gActive = false;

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
            loop->displayConnectionBroke();
    }
};

void QtEventLoop::displayConnectionBroke()
{
    if (!m_displayLostHandler)
        return;  // Qt ends the process
    if (QThread::currentThread() != m_application->thread()) {
        // The main thread takes over, unless Qt's loop there sees the broken connection first.
        QMetaObject::invokeMethod(m_application.get(), [this] { displayConnectionBroke(); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(kOtherThreadHold);
        return;
    }
    if (m_displayLost.exchange(true))
        return;
    // Qt's loop never runs again: the main queue's tasks are no longer posted into it.
    MainQueue::setWakeupHandler(nullptr);
    std::exit(m_displayLostHandler());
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
        MainQueue::stop();  // the headless run after the display's loss
        return;
    }
    // exit(), not quit(): quit() asks every window to close first and is refused by a window that will
    // not (an alert whose buttons all accept), which would keep the application running.
    QMetaObject::invokeMethod(m_application.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
