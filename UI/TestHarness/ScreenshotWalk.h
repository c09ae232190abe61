// The test harness's screenshot walk: once the windows have settled, every visible top-level window with
// an accessibility identifier is written to <folder>/<identifier>.png, the tray icon's image at that
// moment to <folder>/StatusBarItem.png and, over a panel of the desktop appearance it follows, to
// <folder>/StatusBarItem-<light|dark>.png, each window's layout problems (LayoutCheck) to
// <folder>/layout-problems.txt, and then the walk reports that it is done.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QIcon>

// The tray icon as it shows now, and the appearance ("light", "dark") it follows.
struct StatusItemPicture {
    QIcon icon;
    std::optional<std::string> appearance;
};

class ScreenshotWalk {
public:
    static constexpr const char* kLayoutProblemsFile = "layout-problems.txt";
    using StatusItemSource = std::function<std::optional<StatusItemPicture>()>;

    // The folder of "ORVANE_UI_SCREENSHOTS"; none when the variable is missing or empty.
    static std::optional<std::filesystem::path> folderFromEnvironment();
    // Main queue. After the settle time, writes the images and calls finished with the number written
    // (-1 when the folder cannot be made or an image not written).
    // The tray icon is asked for when the images are written (none: no tray image).
    static void start(std::filesystem::path folder, StatusItemSource statusItem, std::function<void(int)> finished,
                      std::chrono::milliseconds settle = std::chrono::milliseconds(1000));
    // Writes the images now; the number written, -1 on a failure.
    static int writeNow(const std::filesystem::path& folder, const std::optional<StatusItemPicture>& statusItem);
};
