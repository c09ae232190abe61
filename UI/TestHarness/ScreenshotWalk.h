// The test harness's screenshot walk: once the windows have settled and say they are ready, every visible
// top-level window is written to <folder>/<identifier>.png (one without an identifier under its class's
// name, and every dialog presented inside a window, named "...-Window", as it shows there), the tray icon's
// image at that moment to <folder>/StatusBarItem.png and, over a panel of the desktop appearance it
// follows, to <folder>/StatusBarItem-<light|dark>.png, each window's layout problems (LayoutCheck) to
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
    // Whether the windows show what they are to show (a tooltip that comes after a delay, a page that
    // failed to load); asked on the main queue.
    using Readiness = std::function<bool()>;
    static constexpr auto kReadinessPollInterval = std::chrono::milliseconds(100);
    static constexpr auto kReadinessDeadline = std::chrono::seconds(30);

    // The folder of "ORVANE_UI_SCREENSHOTS"; none when the variable is missing or empty.
    static std::optional<std::filesystem::path> folderFromEnvironment();
    // Main queue. After the settle time, asks every poll interval whether no visible window still runs an
    // animation of a set length (a slide, a fade) and the readiness (none: ready) holds, until both do or
    // the deadline (counted from the end of the settle time) has passed, then writes the images
    // and calls finished with the number written (-1 when the folder cannot be made or an image not
    // written). Past the deadline the images are written as they are, and a warning logged.
    // The tray icon is asked for when the images are written (none: no tray image).
    static void start(std::filesystem::path folder, StatusItemSource statusItem, std::function<void(int)> finished,
                      std::chrono::milliseconds settle = std::chrono::milliseconds(1000), Readiness ready = {},
                      std::chrono::milliseconds deadline = kReadinessDeadline);
    // Writes the images now; the number written, -1 on a failure.
    static int writeNow(const std::filesystem::path& folder, const std::optional<StatusItemPicture>& statusItem);
};
