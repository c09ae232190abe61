// What the widget tests share: one offscreen QApplication per test program (made by whichever test asks
// first), an event pump that runs the main queue and Qt's events until a condition holds, bounded in
// time, and a one-colour picture as a thumbnail loader delivers it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>

#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/QtEventLoop.h"

inline QApplication& offscreenApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneWidgetTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return existing;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The application's own Qt loop over the offscreen platform, for tests of the application's user
// interface (it is made only while such a loop exists); the test ends it, before the program's exit
// routines (Qt's are gone by then).
inline std::unique_ptr<QtEventLoop> offscreenApplicationLoop()
{
    static int argc = 1;
    static char name[] = "OrvaneWidgetTests";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return QtEventLoop::createIfDisplayReachable(argc, argv);
}

// True as soon as the condition holds; false when it still does not after the time-out.
inline bool processEventsUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MainQueue::drain();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Closes every window a test left open and lets their closing run (a test's tear-down).
inline void closeTopLevelWidgets()
{
    for (auto* widget : QApplication::topLevelWidgets())
        widget->close();
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
}

// A width x height picture of one colour, encoded as PNG.
inline ThumbnailImage encodedSolidPicture(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return ThumbnailImage{{}, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}
