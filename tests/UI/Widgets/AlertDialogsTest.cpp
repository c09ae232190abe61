// The dialogs of message providers offscreen: found by name, answering 1000 + the button's index, a new
// message ending the shown one with the abort answer, closing themselves after the auto-dismiss time,
// and never blocking the main queue.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Components/Alerts/OVAlertsFactory.h"
#include "Components/Strings/GenericStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"

using namespace std::chrono_literals;

namespace {

// Drives DialogAlertDisplay with a real QApplication on the offscreen platform. A test hands a
// message to present, turns Qt's event loop until the box with the expected object name is
// visible, acts on it, and turns the loop again until the answer has come or the box is gone. The
// waits go through processUntil, which handles Qt's events only; a test with work on the main
// queue drains that inside its condition. The application is made on first use and then shared, as
// Qt allows one at a time.
QApplication& application()
{
    // QApplication keeps references to argc and argv, so both have to live as long as it does.
    static int argc = 1;
    static char name[] = "OrvaneUIMainWindowTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must come before the constructor below, which is where Qt picks its platform plugin.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Looks at the condition before handling events, so one that already holds returns true without
// turning the loop. The condition runs again on each pass and may therefore do work of its own,
// such as draining the main queue.
bool processUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The 20 ms limit brings control back to the condition and the deadline even while events
        // keep coming.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Asks for visibility as well as the name, because a closed box can stay among the top-level
// widgets until it is deleted. Null when no alert is up.
QMessageBox* shownAlert()
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == DialogAlertDisplay::kAccessibilityIdentifier && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

// The order of adding gives the button indexes: Retry 0, Cancel 1, Later 2. Later is added with
// true, which makes it the disabled one. The informative text holds markup that has to come
// through as plain characters.
MessageProvider lockedFileMessage(const std::string& text)
{
    MessageProvider message;
    message.messageText = text;
    message.informativeText = "File is locked by Ann <b>Lee</b>.";
    message.alertStyle = MessageProvider::AlertStyle::warning;
    message.addButtonWithTitle("Retry");
    message.addButtonWithTitle("Cancel");
    message.addButtonWithTitle("Later", true);
    return message;
}

class AlertDialogs : public testing::Test {
protected:
    // Qt ends the process when a widget is built without an application, so it has to exist before
    // a test creates its display.
    void SetUp() override { application(); }
};

TEST_F(AlertDialogs, EachButtonAnswersItsIndexAndTheDisabledOneCannotBePressed)
{
    for (int index : {0, 1}) {
        DialogAlertDisplay display;
        std::optional<int> response;
        display.present(lockedFileMessage("Cannot rename file 'a.txt'."), [&](int answer) { response = answer; });
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
        auto* box = shownAlert();
        EXPECT_EQ(box->text(), "Cannot rename file 'a.txt'.");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_FALSE(box->findChild<QPushButton*>("AlertView-Button-2")->isEnabled());
        // The object name ends in the button's index, and so does the answer: button 0 gives 1000,
        // button 1 gives 1001.
        box->findChild<QPushButton*>(QString("AlertView-Button-%1").arg(index))->click();
        ASSERT_TRUE(processUntil([&] { return response.has_value(); }));
        EXPECT_EQ(*response, 1000 + index);
        EXPECT_TRUE(processUntil([] { return shownAlert() == nullptr; }));
    }
}

TEST_F(AlertDialogs, ANewMessageEndsTheShownOneAndAnUnansweredOneClosesItself)
{
    // 300 ms until a dialog left alone closes, well inside the 5 s that processUntil waits.
    DialogAlertDisplay display(nullptr, 300ms);
    std::vector<int> first, second;
    display.present(lockedFileMessage("first"), [&](int answer) { first.push_back(answer); });
    display.present(lockedFileMessage("second"), [&](int answer) { second.push_back(answer); });
    EXPECT_EQ(first, std::vector<int>{MessageProvider::kAbortResponse});  // at once, not after the loop turns
    ASSERT_TRUE(processUntil([] { return shownAlert() && shownAlert()->text() == "second"; }));
    // Left alone it closes; the main queue went on running meanwhile.
    bool mainQueueRan = false;
    DispatchQueue::main()->async([&] { mainQueueRan = true; });
    // The comma expression drains the main queue on each pass and then yields only whether the
    // second answer has come. Without the drain the task posted above would not run here.
    ASSERT_TRUE(processUntil([&] { return MainQueue::drain(), !second.empty(); }));
    EXPECT_TRUE(mainQueueRan);
    EXPECT_EQ(second, std::vector<int>{MessageProvider::kAbortResponse});
    EXPECT_TRUE(processUntil([] { return shownAlert() == nullptr; }));
    EXPECT_EQ(first.size(), 1u);  // never answered twice
}

TEST_F(AlertDialogs, ProviderWithoutButtonsShowsTheDefaultOneAndSharedIdentifiers)
{
    DialogAlertDisplay display;
    MessageProvider message;
    message.messageText = "Unable to save 'a.txt'.";
    // No completion is passed: showing, replacing and dismissing have to work without anyone to
    // answer.
    display.present(message, {});
    ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->findChild<QPushButton*>("AlertView-Button-0")->text(), "OK");

    message.accessibilityIdentifier = "SavingAlert";
    message.addButtonWithTitle("Retry");
    message.addButtonWithTitle("Cancel");
    display.present(message, {});
    // The default box may still be up when this wait starts, so being visible is not enough. Two
    // buttons sharing the message's own identifier, in place of numbered names, mark the new box.
    ASSERT_TRUE(processUntil([] { return shownAlert() && shownAlert()->findChildren<QPushButton*>("SavingAlert").size() == 2; }));
    display.dismissCurrent();
    EXPECT_TRUE(processUntil([] { return shownAlert() == nullptr; }));
}

// The user's case: Exit with two files of 'Demo' still to upload. The title bar names the application
// ("Orvane", as its co-editing dialogs); the whole message, uncut, is the dialog's text. Every alert is
// titled so, whatever its message.
TEST_F(AlertDialogs, TheTitleBarNamesTheApplicationAndTheWholeMessageIsTheText)
{
    const MessageProvider messages[] = {OVAlertsFactory().quitAlertWithPendingUploads(2, "Demo"), lockedFileMessage("Unable to save 'a.txt'.")};
    for (const auto& message : messages) {
        SCOPED_TRACE(message.messageText);
        DialogAlertDisplay display;
        display.present(message, {});
        ASSERT_TRUE(processUntil([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(shownAlert()->windowTitle().toStdString(), GenericStrings::companyName());
        EXPECT_EQ(GenericStrings::companyName(), "Orvane");
        EXPECT_EQ(shownAlert()->text().toStdString(), message.messageText);
        EXPECT_EQ(shownAlert()->informativeText().toStdString(), message.informativeText);
        // The box has to be gone before the next round, since shownAlert could otherwise return
        // the earlier message's box.
        display.dismissCurrent();
        EXPECT_TRUE(processUntil([] { return shownAlert() == nullptr; }));
    }
    EXPECT_EQ(messages[0].messageText, "If you disconnect 'Demo', 2 files will resume syncing the next time you connect.");
}

}  // namespace
