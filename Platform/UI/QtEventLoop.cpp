#include "Platform/UI/QtEventLoop.h"

#include <atomic>
#include <chrono>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/DisplayProbe.h"

namespace {

constexpr auto kDelayedTaskPoll = std::chrono::milliseconds(50);  // as the headless loop's wait
std::atomic<bool> gActive = false;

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
    int status = m_application->exec();
    delayed.stop();
    MainQueue::setWakeupHandler(nullptr);
    MainQueue::drain();
    return status;
}

void QtEventLoop::stop()
{
    // exit(), not quit(): quit() asks every window to close first and is refused by a window that will
    // not (an alert whose buttons all accept), which would keep the application running.
    QMetaObject::invokeMethod(m_application.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
