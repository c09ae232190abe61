// The configure-drive dialog offscreen, driven by name: the label checked as typed, a failed save shown
// as an error alert with the dialog left open, a successful one closing it with the saved notice.
#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"

using namespace std::chrono_literals;

namespace {

class Configurer final : public DriveConfiguring {
public:
    int validateLabel(const std::string& label) const override { return label == "Taken" ? 1 : 0; }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override { return path; }
    void save(const std::string&, const std::string&, std::function<void(Status)> completion) override
    {
        completion(fail ? Status(std::unexpected(Error::make("com.orvane.drives", 1, "disk full"))) : Status());
    }
    bool fail = true;
};

class RecordingAlerts final : public AlertDisplay {
public:
    void present(const MessageProvider& message, Completion) override { shown.push_back(message.messageText); }
    void dismissCurrent() override {}
    std::vector<std::string> shown;
};

TEST(ConfigureDriveViewController, RenamesReportsAFailedSaveAndStaysOpen)
{
    static int argc = 1;
    static char name[] = "OrvaneUIMainWindowTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
    auto configurer = std::make_shared<Configurer>();
    RecordingAlerts alerts;
    std::optional<std::string> notice;
    ConfigureDriveViewController view(ConfigureDriveViewModel::create("Demo", "ann", "/", configurer), alerts,
                                      [&](const std::string& text) { notice = text; });
    view.show();
    auto* label = view.findChild<QLineEdit*>("ConfigureDriveView-LabelTextField");
    auto* save = view.findChild<QPushButton*>("ConfigureDriveView-SaveButton");
    auto* error = view.findChild<QLabel*>("ConfigureDriveView-ErrorLabel");
    ASSERT_TRUE(label && save && error);
    EXPECT_FALSE(save->isEnabled());  // nothing changed yet
    label->setText("Taken");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(error->text(), "Drive with given label already exists");
    label->setText("Renamed");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(error->isVisible());

    save->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return !alerts.shown.empty(); }, 5s));
    EXPECT_EQ(alerts.shown, std::vector<std::string>{"Unable to save 'Renamed'."});
    EXPECT_FALSE(notice);
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(save->isEnabled());

    configurer->fail = false;
    save->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return notice.has_value(); }, 5s));
    EXPECT_EQ(*notice, "Your drive configuration has been saved");
    EXPECT_FALSE(view.isVisible());
}

}  // namespace
