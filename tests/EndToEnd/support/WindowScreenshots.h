// A window of the application under test as the display shows it, written under the build's screenshot
// folder for a reader of the test run to look at.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "tests/support/WaitFor.h"

namespace orvane_test {

// The test's own connection to the display (one for the program's life).
inline QGuiApplication& displayConnection()
{
    static int argc = 1;
    static char name[] = "OrvaneEndToEndTests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return application;
}

// The window's image once it has settled (a new window paints after it maps: the same image twice
// running), written to <folder>/<name>.png.
inline void grabWindow(const std::string& window, const std::filesystem::path& folder, const std::string& name)
{
    using namespace std::chrono_literals;
    displayConnection();
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QImage image;
    (void)waitFor(
        [&] {
            QImage next = screen->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
            const bool settled = !image.isNull() && next == image;
            image = next;
            return settled;
        },
        5s, 250ms);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    image.save(QString::fromStdString((folder / (name + ".png")).string()));
}

}  // namespace orvane_test
