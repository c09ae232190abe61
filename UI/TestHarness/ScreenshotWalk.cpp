#include "UI/TestHarness/ScreenshotWalk.h"

#include <cstdlib>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "Common/Logger/Logger.h"

std::optional<std::filesystem::path> ScreenshotWalk::folderFromEnvironment()
{
    const char* folder = std::getenv("ORVANE_UI_SCREENSHOTS");
    if (!folder || !*folder)
        return std::nullopt;
    return std::filesystem::path(folder);
}

int ScreenshotWalk::writeNow(const std::filesystem::path& folder, const std::optional<QIcon>& statusItemImage)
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
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->objectName().isEmpty())
            continue;
        save(widget->grab(), widget->objectName().toStdString());
    }
    if (statusItemImage)
        save(statusItemImage->pixmap(44, 44), "StatusBarItem");
    return failed ? -1 : written;
}

void ScreenshotWalk::start(std::filesystem::path folder, std::optional<QIcon> statusItemImage,
                           std::function<void(int)> finished, std::chrono::milliseconds settle)
{
    QTimer::singleShot(settle, qApp, [folder = std::move(folder), statusItemImage = std::move(statusItemImage),
                                      finished = std::move(finished)] {
        int written = writeNow(folder, statusItemImage);
        Logger::sharedLogger()->info("Screenshots written", {{"folder", folder.string()}, {"count", written}});
        if (finished)
            finished(written);
    });
}
