// The test harness's screenshot walk: once the windows have settled, every visible top-level window with
// an accessibility identifier is written to <folder>/<identifier>.png, the tray icon's current image to
// <folder>/StatusBarItem.png, and then the walk reports that it is done.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include <QIcon>

class ScreenshotWalk {
public:
    // The folder of "ORVANE_UI_SCREENSHOTS"; none when the variable is missing or empty.
    static std::optional<std::filesystem::path> folderFromEnvironment();
    // Main queue. After the settle time, writes the images and calls finished with the number written
    // (-1 when the folder cannot be made or an image not written).
    static void start(std::filesystem::path folder, std::optional<QIcon> statusItemImage, std::function<void(int)> finished,
                      std::chrono::milliseconds settle = std::chrono::milliseconds(1000));
    // Writes the images now; the number written, -1 on a failure.
    static int writeNow(const std::filesystem::path& folder, const std::optional<QIcon>& statusItemImage);
};
