#include "UI/TestHarness/ScreenshotWalk.h"

#include <cstdlib>
#include <fstream>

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
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->objectName().isEmpty())
            continue;
        save(widget->grab(), widget->objectName().toStdString());
        for (auto& problem : LayoutCheck::problems(*widget))
            problems.push_back(std::move(problem));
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

void ScreenshotWalk::start(std::filesystem::path folder, StatusItemSource statusItem, std::function<void(int)> finished,
                           std::chrono::milliseconds settle)
{
    QTimer::singleShot(settle, qApp, [folder = std::move(folder), statusItem = std::move(statusItem),
                                      finished = std::move(finished)] {
        int written = writeNow(folder, statusItem ? statusItem() : std::nullopt);
        Logger::sharedLogger()->info("Screenshots written", {{"folder", folder.string()}, {"count", written}});
        if (finished)
            finished(written);
    });
}
