#include "UI/TestHarness/ScreenshotWalk.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include <QAbstractAnimation>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "Common/Logger/Logger.h"
#include "UI/TestHarness/LayoutCheck.h"

std::optional<std::filesystem::path> ScreenshotWalk::folderFromEnvironment()
{
    const char* folder = std::getenv("ORVANE_UI_SCREENSHOTS");
    if (!folder || !*folder)
        return std::nullopt;
    return std::filesystem::path(folder);
}

int ScreenshotWalk::writeNow(const std::filesystem::path& folder, const std::optional<StatusItemPicture>& statusItem)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Logger::sharedLogger()->error("Cannot make the screenshot folder", {{"folder", folder.string()}, {"error", error.message()}});
        return -1;
    }
    int written = 0;
    bool failed = false;
    auto save = [&](const QPixmap& image, const std::string& name) {
        auto path = folder / (name + ".png");
        if (image.isNull() || !image.save(QString::fromStdString(path.string()), "PNG")) {
            Logger::sharedLogger()->error("Cannot write the screenshot", {{"path", path.string()}});
            failed = true;
            return;
        }
        ++written;
    };
    // Each window's layout problems, one a line (an empty file: every window is sound).
    std::vector<std::string> problems;
    std::set<std::string> names;
    // A window without an identifier (one made by a toolkit, or one its code forgot to name) is written and
    // checked too, under its class's name, numbered from the second on.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        auto name = widget->objectName().toStdString();
        if (name.empty()) {
            const std::string kind = widget->metaObject()->className();
            name = kind;
            for (int number = 2; names.contains(name); ++number)
                name = kind + "-" + std::to_string(number);
        }
        names.insert(name);
        save(widget->grab(), name);
        for (auto& problem : LayoutCheck::problems(*widget))
            problems.push_back(std::move(problem));
    }
    // A dialog presented over a window's screen (named as a window is, "...-Window") gets an image of its
    // own as well, as it shows there; its layout is checked with its window's.
    for (auto* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (auto* widget : window->findChildren<QWidget*>()) {
            const auto name = widget->objectName().toStdString();
            if (!name.ends_with("-Window") || !widget->isVisible() || names.contains(name))
                continue;
            names.insert(name);
            save(widget->grab(), name);
        }
    }
    std::ofstream problemsFile(folder / kLayoutProblemsFile, std::ios::trunc);
    for (const auto& problem : problems) {
        problemsFile << problem << '\n';
        Logger::sharedLogger()->error("Layout problem", {{"problem", problem}});
    }
    problemsFile.close();
    if (!problemsFile)
        failed = true;
    if (statusItem) {
        auto image = statusItem->icon.pixmap(44, 44);
        save(image, "StatusBarItem");
        if (statusItem->appearance) {
            // As a panel of that appearance shows it: the icon over the panel's colour.
            QPixmap panel(image.size());
            panel.fill(*statusItem->appearance == "dark" ? QColor(0x26, 0x32, 0x38) : QColor(0xf1, 0xf1, 0xf1));
            QPainter painter(&panel);
            painter.drawPixmap(0, 0, image);
            painter.end();
            save(panel, "StatusBarItem-" + *statusItem->appearance);
        }
    }
    return failed ? -1 : written;
}

namespace {

struct PendingWalk {
    std::filesystem::path folder;
    ScreenshotWalk::StatusItemSource statusItem;
    std::function<void(int)> finished;
    ScreenshotWalk::Readiness ready;
    std::chrono::steady_clock::time_point deadline;
};

// No window is still moving into place: no animation of a set length (a slide, a fade) runs in a visible
// window. Endless ones (a turning status image, a progress indicator) never settle and do not count.
bool animationsSettled()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        for (auto* animation : widget->findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
                return false;
    }
    return true;
}

void writeWhenReady(std::shared_ptr<PendingWalk> walk)
{
    bool ready = animationsSettled() && (!walk->ready || walk->ready());
    if (!ready && std::chrono::steady_clock::now() < walk->deadline) {
        QTimer::singleShot(ScreenshotWalk::kReadinessPollInterval, qApp, [walk] { writeWhenReady(walk); });
        return;
    }
    if (!ready)
        Logger::sharedLogger()->warning("The windows were not ready by the deadline; writing them as they are",
                                        {{"folder", walk->folder.string()}});
    int written = ScreenshotWalk::writeNow(walk->folder, walk->statusItem ? walk->statusItem() : std::nullopt);
    Logger::sharedLogger()->info("Screenshots written", {{"folder", walk->folder.string()}, {"count", written}});
    if (walk->finished)
        walk->finished(written);
}

}  // namespace

void ScreenshotWalk::start(std::filesystem::path folder, StatusItemSource statusItem, std::function<void(int)> finished,
                           std::chrono::milliseconds settle, Readiness ready, std::chrono::milliseconds deadline)
{
    auto walk = std::make_shared<PendingWalk>(
        PendingWalk{std::move(folder), std::move(statusItem), std::move(finished), std::move(ready), {}});
    QTimer::singleShot(settle, qApp, [walk, deadline] {
        walk->deadline = std::chrono::steady_clock::now() + deadline;
        writeWhenReady(walk);
    });
}
