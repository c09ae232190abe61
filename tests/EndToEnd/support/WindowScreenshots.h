// A window of the application under test as the display shows it, written under the build's screenshot
// folder for a reader of the test run to look at.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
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

// The window's image as the display shows it now; a null image when it cannot be taken.
inline QImage windowImage(const std::string& window)
{
    displayConnection();
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
}

// A window and the image it settled on.
struct SettledWindow {
    std::string window;
    QImage image;
};

// The window the finder names, once its image shows what `shows` looks for and has settled (the same image
// twice running: a window paints after it maps, a page after it is placed), waited for (bounded). The
// window is asked of the finder at each look, since the application may replace it on the display. None
// when no image of it did both in time.
inline std::optional<SettledWindow> waitForSettledWindow(const std::function<std::optional<std::string>()>& find,
                                                         const std::function<bool(const QImage&)>& shows,
                                                         std::chrono::milliseconds timeout)
{
    using namespace std::chrono_literals;
    SettledWindow last;
    std::optional<SettledWindow> settled;
    (void)waitFor(
        [&] {
            auto window = find();
            if (!window)
                return false;
            QImage next = windowImage(*window);
            if (!next.isNull() && shows(next) && *window == last.window && next == last.image)
                settled = SettledWindow{*window, next};
            last = {*window, next};
            return settled.has_value();
        },
        timeout, 250ms);
    return settled;
}

// Writes the image to <folder>/<name>.png.
inline void saveImage(const QImage& image, const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!image.isNull())
        image.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG");
}

// The window's image once it has settled, or after a few seconds the last one taken, written to
// <folder>/<name>.png.
inline QImage grabWindow(const std::string& window, const std::filesystem::path& folder, const std::string& name)
{
    using namespace std::chrono_literals;
    auto settled = waitForSettledWindow([&]() -> std::optional<std::string> { return window; },
                                        [](const QImage&) { return true; }, 5s);
    QImage image = settled ? settled->image : windowImage(window);
    saveImage(image, folder, name);
    return image;
}

}  // namespace orvane_test
