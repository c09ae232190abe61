// The test harness's thumbnail provider: the icon of the kind it is asked for, whatever the path says and
// whatever is on the disk; and test mode's recent files and skipped files (offscreen, the application's
// user interface over the scenario) showing those icons, never the application's previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPoint>

#include "App/StatusBar/AppUserInterface.h"
#include "App/TestHarness/ThumbnailProviderMock.h"
#include "Common/Models/Drive.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/Thumbnails/DKThumbnailProvider.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/QtEventLoop.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Main/Home/RecentsViewController.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The main queue's tasks and Qt's events, the given number of turns.
void pump(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        MainQueue::drain();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The image the loader hands over, once the main queue delivered it.
std::optional<ThumbnailImage> loaded(const Thumbnail& thumbnail)
{
    std::optional<ThumbnailImage> image;
    bool answered = false;
    auto operation = thumbnail.load(64, 64, [&](std::optional<ThumbnailImage> delivered, std::optional<Error>) {
        image = std::move(delivered);
        answered = true;
    });
    EXPECT_TRUE(MainQueue::runUntil([&] { return answered; }, std::chrono::seconds(5)));
    return image;
}

}  // namespace

TEST(ThumbnailProviderMock, GivesTheIconOfTheKindAskedForWhateverThePathAndTheDiskSay)
{
    // A real picture where an image row's path points: the mock shows the image kind's icon all the same.
    TemporaryFolder folder("orvane-thumbnail-mock");
    const auto picture = folder.path() / "photo.png";
    {
        auto encoded = encodedSolidPicture(8, 8, Qt::red).encoded;
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(encoded.data()),
                                                       static_cast<std::streamsize>(encoded.size()));
    }
    struct Case {
        std::string path;
        int kind;
        std::string extension;
        std::string imageName;
    };
    const Case cases[] = {
        {"/mock/file.rampampampam", 0, "rampampampam", "mime_pdf"},  // an extension no kind knows
        {"/mock/file.pdf", 1, "pdf", "mime_word"},                    // the kind asked for, not the extension's
        {"/mock/file.weird", MimeType::kUnknown, "weird", "mime_unknown"},
        {picture.string(), MimeType::kImage, "png", "mime_img"},  // no preview of the file
    };
    ThumbnailProviderMock mock(*Scenario::defaultScenario());
    auto drive = Drive::make("Demo", "d1", folder.path().string(), "", "ann", "demo.example.com", "https://demo.example.com",
                             "dev", "", std::nullopt);
    for (const auto& [path, kind, extension, imageName] : cases) {
        SCOPED_TRACE(path);
        for (auto origin : {TransferOrigin::online(), TransferOrigin::offlineWithLocationId(4)}) {
            auto thumbnail = mock.thumbnail(path, std::string("entry-1"), drive, origin, kind);
            ASSERT_TRUE(thumbnail);
            EXPECT_EQ(thumbnail->fileExtension(), extension);
            EXPECT_EQ(thumbnail->fileMimeType(), kind);
            auto image = loaded(*thumbnail);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->imageName, imageName);
            EXPECT_TRUE(image->encoded.empty());
        }
    }
}

// Test mode's main window over a scenario with image files among its recent files and its skipped files,
// with the application's provider set as the normal start-up sets it (every preview it would make is red):
// the rows show their kinds' icons and no preview is ever asked for.
TEST(TestModeThumbnails, RecentFilesAndSkippedFilesShowTheMocksKindIconsNeverAPreview)
{
    auto loop = offscreenApplicationLoop();
    ASSERT_TRUE(loop);
    TemporaryFolder data("orvane-thumbnail-mock-data");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    nlohmann::json scenario = Scenario::defaultScenario()->encode();
    const nlohmann::json drive = {{"driveName", "Demo"},        {"driveUUID", "demo-drive-1"}, {"mountPoint", "/tmp/orvane-demo-drive"},
                                  {"offlinePath", ""},          {"deviceID", "device-1"},      {"mountStatus", true},
                                  {"cloudStartPath", "/Team"},  {"username", "ann.lee"},       {"domainURLString", "demo.example.com"},
                                  {"actualDomainURLString", "https://demo.example.com"}};
    auto recent = [&drive](const std::string& path, double modifiedAt) {
        return nlohmann::json{{"path", path},
                              {"modifiedAt", modifiedAt},
                              {"drive", drive},
                              {"source", {{"base", "local"}, {"origin", {{"isOnline", true}, {"locationId", -1}}}, {"state", {{"base", "transfered"}}}}}};
    };
    // Newest first in the list.
    const std::string recents[] = {"/Team/Design/Logo draft.png", "/Team/Notes/file.rampampampam", "/Team/Reports/plan.pdf"};
    scenario["recentsScenario"] = {{"entries", {recent(recents[0], 1797603000), recent(recents[1], 1797602000), recent(recents[2], 1797601000)}},
                                   {"requireDrives", false}};
    auto skip = [](const std::string& path, double timestamp) {
        return nlohmann::json{{"reason", 3},
                              {"path", path},
                              {"timestamp", timestamp},
                              {"drive", {{"driveName", "Demo"}, {"driveUUID", "demo-drive-1"}}},
                              {"origin", {{"isOnline", true}, {"locationId", -1}}}};
    };
    // Newest first on the screen.
    scenario["statusScenario"] = {{"newSkippedFiles",
                                   {skip("Photos/cat.jpg", 819369926), skip("Projects/Video/final-cut.mov", 819369900),
                                    skip("Notes/file.rampampampam", 819369800)}},
                                  {"seenSkippedFiles", nlohmann::json::array()}};
    setenv("scenario", scenario.dump().c_str(), 1);
    setenv("ORVANE_UI_WINDOWS", "skippedFiles", 1);
    unsetenv("ORVANE_UI_SCREENSHOTS");

    // Shared with the provider, which the windows may hold past this test.
    auto previews = std::make_shared<std::atomic<int>>(0);
    auto redPicture = [previews](const std::string&, int width, int height) -> std::optional<ThumbnailImage> {
        ++*previews;
        return encodedSolidPicture(width, height, Qt::red);
    };
    auto previewQueue = DispatchQueue::createSerial("test.mock.thumbnails");
    auto ui = AppUserInterface::createIfAvailable(nullptr);
    ASSERT_TRUE(ui);
    ui->setThumbnailProvider(DKThumbnailProvider::create(std::make_shared<OrvaneDriveWorkingDirectory>(), nullptr, redPicture,
                                                         nullptr, previewQueue, DispatchQueue::main()));
    ui->setupMainUIForTesting(nullptr);

    auto isRed = [](const QPixmap& pixmap) {
        QImage shown = pixmap.toImage();
        return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    };
    auto widgets = [](const char* name) {
        QList<QWidget*> found;
        for (auto* widget : QApplication::allWidgets())
            if (widget->objectName() == name)
                found.push_back(widget);
        // Top to bottom, as the rows are.
        std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return found;
    };
    auto kindImage = [](const std::string& path) {
        return QString::fromStdString(":/images/" + *MimeType::imageName(MimeType::kindOfPath(path)) + ".svg");
    };
    // Each skipped file's row shows its kind's icon (the image row's too), as the mock hands it over.
    const std::string skipped[] = {"cat.jpg", "final-cut.mov", "file.rampampampam"};
    auto skippedRowsShowTheirKindIcons = [&] {
        auto icons = widgets("FileCell-Thumbnail");
        if (icons.size() != 3)
            return false;
        for (int row = 0; row < 3; ++row)
            if (static_cast<MimeTypeIconView*>(icons[row])->imageView()->pixmap().toImage() != QPixmap(kindImage(skipped[row])).toImage())
                return false;
        return true;
    };
    EXPECT_TRUE(processEventsUntil(skippedRowsShowTheirKindIcons)) << "the skipped files' rows do not show their kinds' icons";
    // Each recent file's row keeps its kind's icon (the image row's too).
    auto recentRowsShowTheirKindIcons = [&] {
        auto icons = widgets("HomeCell-Thumbnail");
        if (icons.size() != 3)
            return false;
        for (int row = 0; row < 3; ++row)
            if (static_cast<QLabel*>(icons[row])->pixmap().toImage() != QIcon(kindImage(recents[row])).pixmap(32, 32).toImage())
                return false;
        return true;
    };
    EXPECT_TRUE(processEventsUntil(recentRowsShowTheirKindIcons)) << "the recent files' rows do not show their kinds' icons";

    // Whatever preview was asked for has been made and delivered by now.
    previewQueue->sync([] {});
    pump(10);
    EXPECT_EQ(previews->load(), 0);
    for (auto* icon : widgets("HomeCell-Thumbnail"))
        EXPECT_FALSE(isRed(static_cast<QLabel*>(icon)->pixmap()));
    for (auto* icon : widgets("FileCell-Thumbnail"))
        EXPECT_FALSE(isRed(static_cast<MimeTypeIconView*>(icon)->imageView()->pixmap()));
    EXPECT_TRUE(skippedRowsShowTheirKindIcons());
    EXPECT_TRUE(recentRowsShowTheirKindIcons());

    // The skipped-files screen and the recents list underneath, as they show, in
    // ui-screenshots/thumbnail-mock.
    const auto images = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "thumbnail-mock";
    std::filesystem::create_directories(images);
    for (auto* widget : QApplication::allWidgets()) {
        if (auto* screen = dynamic_cast<SkippedFilesViewController*>(widget)) {
            EXPECT_TRUE(screen->grab().save(QString::fromStdString((images / "skipped-files.png").string())));
        }
        if (auto* recents = dynamic_cast<RecentsViewController*>(widget)) {
            recents->resize(455, 576);
            EXPECT_TRUE(recents->grab().save(QString::fromStdString((images / "recents.png").string())));
        }
    }

    ui.reset();
    pump(10);
    loop.reset();
    unsetenv("ORVANE_UI_WINDOWS");
    unsetenv("scenario");
    unsetenv("XDG_DATA_HOME");
}
