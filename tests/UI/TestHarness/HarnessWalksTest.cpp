// The test harness's walks: the catalogues of every alert and notification the walks show, the pacing of
// the notification walk, and the alert walk offscreen, which shows each alert under its label and writes
// its image (build/ui-screenshots/alert-walk/).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>

#include "App/TestHarness/DKLocalizedNotificationsCoordinator.h"
#include "App/TestHarness/HarnessAlertCatalogue.h"
#include "App/TestHarness/HarnessNotificationCatalogue.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/TestHarness/AlertWalk.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;

namespace {

bool processUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QMessageBox* visibleDialogNamed(const std::string& name)
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName().toStdString() == name)
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

int distinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 4; y += 3)
        for (int x = 0; x < image.width() && colours.size() < 4; x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

std::vector<AlertWalk::Step> catalogueSteps()
{
    std::vector<AlertWalk::Step> steps;
    for (auto& alert : HarnessAlertCatalogue::alerts())
        steps.push_back({alert.label, alert.message, alert.group});
    return steps;
}

const HarnessAlert& alertLabelled(const std::vector<HarnessAlert>& alerts, const std::string& label)
{
    for (const auto& alert : alerts)
        if (alert.label == label)
            return alert;
    static const HarnessAlert none{};
    ADD_FAILURE() << "no alert labelled \"" << label << "\"";
    return none;
}

}  // namespace

TEST(HarnessAlertCatalogue, ListsEveryAlertOnceInTheWalksGroupOrder)
{
    auto alerts = HarnessAlertCatalogue::alerts();
    ASSERT_EQ(alerts.size(), 99u);
    // A label names one alert of its group (two groups share "File is locked by other user - open in
    // read-only").
    std::set<std::pair<std::string, std::string>> keys;
    std::set<std::string> labels;
    for (const auto& alert : alerts) {
        EXPECT_TRUE(keys.insert({alert.group, alert.label}).second) << "twice: " << alert.label;
        labels.insert(alert.label);
    }
    // Groups come whole, in the walk's order.
    std::vector<std::string> order;
    for (const auto& alert : alerts)
        if (order.empty() || order.back() != alert.group)
            order.push_back(alert.group);
    EXPECT_EQ(order, HarnessAlertCatalogue::groups());
    const std::map<std::string, int> sizes = {{"context menu", 5}, {"delete manager", 22}, {"move item", 17}, {"quit", 11},
                                              {"offline", 7},      {"G Suite error", 1}};
    for (const auto& [group, size] : sizes)
        EXPECT_EQ(std::count_if(alerts.begin(), alerts.end(), [&](const HarnessAlert& alert) { return alert.group == group; }), size)
            << group;
    // The labels with unusual blanks are kept as they are.
    EXPECT_TRUE(labels.count("File is locked by the user - unlock file "));
    EXPECT_TRUE(labels.count("Unable to delete file - file  is locked by the user"));
    EXPECT_TRUE(labels.count("Unable to delete"));
}

TEST(HarnessAlertCatalogue, EveryAlertHasItsTextsFilledWithTheMockValues)
{
    auto alerts = HarnessAlertCatalogue::alerts();
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.label);
        EXPECT_FALSE(alert.message.messageText.empty());
        EXPECT_FALSE(alert.message.effectiveButtons().empty());
        // No placeholder is left for the user to read.
        for (const auto* text : {&alert.message.messageText, &alert.message.informativeText}) {
            EXPECT_EQ(text->find("%@"), std::string::npos) << *text;
            EXPECT_EQ(text->find("$@"), std::string::npos) << *text;
            EXPECT_EQ(text->find("%d"), std::string::npos) << *text;
        }
    }
    struct Case {
        const char* label;
        const char* contains;
    };
    for (const auto& [label, contains] : std::initializer_list<Case>{
             {"Unable to list directory", "mockedFolderName"},
             {"Unable to create folder - contact admin", "mockedParentFolder"},
             {"File is locked by other user - open in read-only", "Ann"},
             {"Unable to delete file - file is locked by X", "mockedName"},
             {"Unable to rename item - mocked description", "<mocked description>"},
             {"Quit - one upload in drive", "mockedDriveName"},
             {"Conflict detected - file saved as X", "mockedFileName"},
             {"Unable to download X", "mockedFileName"},
             {"Multibyte unicode characters error occurred.", "\xF0\x9F\xA4\xAA"},
             {"Remove cloud folder - Would you like to remove X folder from Orvane cloud?", "mockedFolderName"},
         }) {
        const auto& alert = alertLabelled(alerts, label);
        EXPECT_NE((alert.message.messageText + "\n" + alert.message.informativeText).find(contains), std::string::npos)
            << label << ": " << alert.message.messageText << " / " << alert.message.informativeText;
    }
    // The quit alerts' counts give five different texts per kind, each naming its count.
    for (const char* where : {" in drive", " in drives"}) {
        std::set<std::string> texts;
        for (const auto& [form, count] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"one upload", "1"}, {"two uploads", "2"}, {"few uploads", "3"}, {"many uploads", "5"}, {"other number of uploads", "10"}}) {
            const auto& alert = alertLabelled(alerts, std::string("Quit - ") + form + where);
            EXPECT_NE(alert.message.messageText.find(count), std::string::npos) << alert.message.messageText;
            texts.insert(alert.message.messageText);
        }
        EXPECT_EQ(texts.size(), 5u) << where;
    }
    // The connected variant of the name clash offers no merge.
    const auto& connected =
        alertLabelled(alerts, "Folder already exists in Orvane - This destination already contains X folder that is connected to Orvane.");
    ASSERT_EQ(connected.message.buttons.size(), 3u);
    EXPECT_TRUE(connected.message.buttons[1].disabled);
    EXPECT_EQ(alertLabelled(alerts, "Unable to update kext").message.alertStyle, MessageProvider::AlertStyle::critical);
}

TEST(HarnessNotificationCatalogue, ListsTheFiftyEightNotificationsInTheWalksGroupOrder)
{
    auto notifications = HarnessNotificationCatalogue::notifications();
    ASSERT_EQ(notifications.size(), 58u);
    std::vector<std::pair<std::string, int>> groups;
    for (const auto& entry : notifications) {
        if (groups.empty() || groups.back().first != entry.group)
            groups.push_back({entry.group, 0});
        ++groups.back().second;
        EXPECT_FALSE(entry.notification.title.empty()) << entry.group;
    }
    const std::vector<std::pair<std::string, int>> expected = {{"drives", 1},         {"skipped files", 2}, {"sync", 12},
                                                               {"upload", 10},        {"remote actions", 1}, {"locking", 3},
                                                               {"copy link", 13},     {"copy direct link", 7}, {"connected folders", 9}};
    EXPECT_EQ(groups, expected);
    // The connected-folders group gives two identical notifications in a row, then the multibyte one.
    EXPECT_EQ(notifications[55].notification, notifications[56].notification);
    EXPECT_NE(notifications[57].notification.body.find("\xF0\x9F\xA4\xAA"), std::string::npos) << notifications[57].notification.body;
    // The counted forms differ.
    EXPECT_NE(notifications[1].notification.title, notifications[2].notification.title);
}

// A scheduler that runs nothing until the test says so.
struct ManualScheduler {
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
    DKLocalizedNotificationsCoordinator::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> block) { pending.emplace_back(delay, std::move(block)); };
    }
    bool runNext()
    {
        if (pending.empty())
            return false;
        auto block = std::move(pending.front().second);
        pending.pop_front();
        block();
        return true;
    }
};

TEST(DKLocalizedNotificationsCoordinator, PostsEachNotificationTwoSecondsAfterTheStartOrTheLastAnswer)
{
    auto notifications = HarnessNotificationCatalogue::notifications();
    std::vector<UserNotification> list;
    for (const auto& entry : notifications)
        list.push_back(entry.notification);
    ManualScheduler clock;
    std::vector<UserNotification> posted;
    auto coordinator =
        DKLocalizedNotificationsCoordinator::create(list, [&](const UserNotification& notification) { posted.push_back(notification); },
                                                    clock.scheduler());
    coordinator->start();
    EXPECT_TRUE(posted.empty()) << "the first notification waits for the delay";
    ASSERT_EQ(clock.pending.size(), 1u);
    EXPECT_EQ(clock.pending.front().first, 2000ms);
    ASSERT_TRUE(clock.runNext());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(clock.pending.empty()) << "without an answer the walk waits";
    for (std::size_t answered = 1; answered < list.size(); ++answered) {
        coordinator->didReceiveResponse();
        ASSERT_EQ(clock.pending.size(), 1u);
        EXPECT_EQ(clock.pending.front().first, 2000ms);
        clock.runNext();
    }
    EXPECT_EQ(posted, list);
    coordinator->didReceiveResponse();
    EXPECT_TRUE(clock.pending.empty()) << "after the last one nothing more is scheduled";

    // A restart begins at the first notification; a post scheduled before it is dropped.
    posted.clear();
    coordinator->start();
    coordinator->start();
    while (clock.runNext()) {
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front(), list.front());
}

TEST(AlertWalk, ShowsEveryCatalogueAlertUnderItsLabelAndWritesItsImage)
{
    offscreenApplication();
    const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "alert-walk";
    std::filesystem::remove_all(folder);
    DialogAlertDisplay display;
    std::vector<AlertWalk::Shown> shown;
    bool finished = false;
    auto steps = catalogueSteps();
    AlertWalk walk(display, steps, folder, [&](const std::vector<AlertWalk::Shown>& all) {
        shown = all;
        finished = true;
    });
    walk.start();
    ASSERT_TRUE(processUntil([&] { return finished; }, 120s)) << "the walk did not end";
    ASSERT_EQ(shown.size(), steps.size());
    for (std::size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(steps[index].label);
        EXPECT_EQ(shown[index].label, steps[index].label);
        EXPECT_EQ(shown[index].dialogIdentifier, steps[index].label);
        ASSERT_TRUE(shown[index].screenshot);
        EXPECT_EQ(*shown[index].screenshot, folder / steps[index].subfolder / AlertWalk::fileNameForLabel(steps[index].label));
        QImage image(QString::fromStdString(shown[index].screenshot->string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 150);
        EXPECT_GT(distinctColours(image), 2) << "rendered blank";
    }
    EXPECT_EQ(display.currentDialog(), nullptr) << "the last alert stays open";
}

TEST(AlertWalk, WithoutAFolderTheNextAlertWaitsUntilTheShownOneIsAnswered)
{
    offscreenApplication();
    DialogAlertDisplay display;
    auto steps = catalogueSteps();
    steps.resize(3);
    bool finished = false;
    AlertWalk walk(display, steps, std::nullopt, [&](const std::vector<AlertWalk::Shown>&) { finished = true; });
    walk.start();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(processUntil([&] { return (box = visibleDialogNamed(step.label)) != nullptr; }, 5s));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(finished);
        EXPECT_EQ(box->text().toStdString(), step.message.messageText);
        // Only this one is shown; the next comes after its answer (any button).
        for (const auto& other : steps) {
            if (other.label != step.label) {
                EXPECT_EQ(visibleDialogNamed(other.label), nullptr) << other.label;
            }
        }
        ASSERT_FALSE(box->buttons().isEmpty());
        box->buttons().front()->click();
    }
    EXPECT_TRUE(processUntil([&] { return finished; }, 5s));
}
