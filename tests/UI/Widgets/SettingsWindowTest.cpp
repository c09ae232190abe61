// The settings window offscreen, driven by name over real preferences: the tab bar's leave confirmation,
// Save's validation and storage, the language choice, the debug-logging switch and the contact-support
// form's presentation and close request.
#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Dropdown/LanguageDropdownListViewController.h"
#include "UI/Kit/TextFields/LinkTextField.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/ContactSupportViewController.h"
#include "UI/Settings/HelpViewController.h"
#include "UI/Settings/InWindowMessages.h"
#include "UI/Settings/LanguagePreferencesGroup.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/Settings/PreferencesViewController.h"
#include "UI/Settings/SettingsPageItem.h"
#include "UI/Settings/SettingsWindow.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/support/FixedLocalizationAvailability.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;

namespace {

// Answers inside the call with no error, so a send succeeds at once and the form can go on to
// close.
class RecordingSupport final : public OVSupportLogsProviderProtocol {
public:
    void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) override
    {
        sent.emplace_back(message, contact);
        completion(std::nullopt);
    }
    // Each entry holds the message first and the contact second, in the order the tests read them.
    std::vector<std::pair<std::string, std::string>> sent;
};

// Creates the application only if the process has none yet, since Qt allows a single one and tests
// with and without the fixture call this. argc and argv are static because QApplication keeps
// references to them, and the platform is set first because it is read during construction.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneUISettingsTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

// Builds the whole settings window over the preferences in world and replaces only the outer
// effects: restarting and closing are counted, opened addresses are accepted without effect, and
// support messages are recorded. Tests then press the widgets by name and check both the page and
// what was stored.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
    {
        ensureApplication();
        // The log level is global to the process and the debug switch changes it, so it is kept
        // here, before the window exists, and put back in the destructor.
        m_level = DKLogger::globalLogLevel();
        // The callbacks read the fixture's members through this when they are called, so a test
        // may change hasAccounts after construction and the flow sees the new value.
        window = std::make_unique<SettingsWindow>(std::make_shared<PreferencesTabBarFlowController>(PreferencesTabBarFlowController::Dependencies{
            PreferencesDependencies(world.updater, world.languageSettings),
            std::make_shared<FixedLocalizationAvailability>(true),
            [this] { ++restarts; },
            [this] { ++closes; },
            std::make_shared<OVURLOpener>([](const std::string&) { return true; }, DispatchQueue::createSerial("com.orvane.tests.opener")),
            [this] { return hasAccounts; },
            world.updater,
            support,
            [] { return true; },
            HelpAddresses{}}));
        window->show();
    }
    ~SettingsWindowTest() override
    {
        // The order matters: the window goes first, then the work it left on the main queue runs
        // while world and support still exist, and the log level is restored last so that none of
        // that work can change it again.
        window.reset();
        MainQueue::drain();
        DKLogger::setGlobalLogLevel(m_level);
        Logging::updateLevel(m_level);
    }

    // A fatal ASSERT is only possible in a function returning void, so a missing child is reported
    // with EXPECT and its name, and null is returned.
    template <typename T>
    T* find(const char* name) const
    {
        auto* found = window->findChild<T*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Tabs are named by position. Without the offline folders page 0 is Drives, 1 the preferences
    // and 2 help; with it, the last two move up by one.
    void tapTab(int index) { find<QToolButton>(("PreferencesTabBar-Tab-" + std::to_string(index)).c_str())->click(); }
    QWidget* shown() const { return window->tabBar().currentWidget(); }
    void answer(bool confirm)
    {
        auto* button = find<QPushButton>(confirm ? "SettingsWindow-ConfirmationConfirm" : "SettingsWindow-ConfirmationCancel");
        ASSERT_TRUE(button);
        button->click();
    }
    // Covers the confirmation only. The plain messages are read through currentAlert instead.
    bool questionShown() const { return window->flow().messages()->isAnyDialogShown(); }

    PreferencesWorld world;
    std::shared_ptr<RecordingSupport> support = std::make_shared<RecordingSupport>();
    bool hasAccounts = true;
    int restarts = 0;
    int closes = 0;
    int m_level = 0;
    std::unique_ptr<SettingsWindow> window;
};

}  // namespace

TEST_F(SettingsWindowTest, UnsavedEditsHoldTheUserUntilContinueRestoresTheStoredValues)
{
    EXPECT_EQ(shown()->objectName(), "DrivesViewController") << "the first load shows Drives";
    EXPECT_FALSE(window->findChild<QToolButton*>("PreferencesTabBar-Tab-3")) << "no offline-folders page unless allowed";
    tapTab(1);
    ASSERT_EQ(shown(), window->flow().preferencesPage());
    auto* save = find<QPushButton>("PreferencesView-ActionButton");
    // Save is enabled by an edit, so right after opening the page it has to be off.
    EXPECT_FALSE(save->isEnabled());
    tapTab(2);
    EXPECT_EQ(shown(), window->flow().helpPage()) << "without edits leaving asks nothing";
    EXPECT_FALSE(questionShown());

    tapTab(1);
    find<QCheckBox>("PreferencesView-SetUpProxyButton")->click();
    auto* address = find<QLineEdit>("PreferencesView-IpTextField");
    QTest::keyClicks(address, "proxy.example");
    EXPECT_TRUE(save->isEnabled());
    tapTab(2);
    ASSERT_TRUE(questionShown());
    EXPECT_EQ(find<QLabel>("SettingsWindow-ConfirmationTitle")->text(), "Continue without saving?");
    // Cancelling must change nothing: the page stays and the typed address is still in its field.
    answer(false);
    EXPECT_EQ(shown(), window->flow().preferencesPage());
    EXPECT_EQ(address->text(), "proxy.example");

    tapTab(2);
    answer(true);
    EXPECT_EQ(shown(), window->flow().helpPage());
    // Confirming drops the edits, so the field shows the stored value again, which is empty here,
    // and Save goes off with it.
    EXPECT_EQ(address->text(), "");
    EXPECT_FALSE(save->isEnabled());
    // The ticked proxy box was an unsaved edit as well and must not have reached the stored
    // settings.
    EXPECT_FALSE(world.updater->proxySettings().proxyEnabled());
}

TEST_F(SettingsWindowTest, SaveReportsInvalidLimitsThenStoresValidOnesAndTheLanguageWithARestartOffer)
{
    tapTab(1);
    auto* upload = find<QLineEdit>("PreferencesView-MaxUploadSpeedTextField");
    auto* save = find<QPushButton>("PreferencesView-ActionButton");
    // The "a" is refused and "10" remains. That is a number, so it passes the field but lies below
    // the minimum of 25, and it is Save that rejects it.
    QTest::keyClicks(upload, "1a0");
    EXPECT_EQ(upload->text(), "10") << "letters cannot be typed";
    save->click();
    EXPECT_EQ(window->flow().messages()->currentAlert(), "Speed should be at least 25 KB/s and be a numeric value.");
    EXPECT_TRUE(save->isEnabled()) << "a failed save keeps the edits";

    // Two backspaces remove the "10"; without them the next digits would make "1025". 25 is the
    // lowest value accepted, so the limit itself is tried.
    QTest::keyClick(upload, Qt::Key_Backspace);
    QTest::keyClick(upload, Qt::Key_Backspace);
    QTest::keyClicks(upload, "25");
    // Looks the group up by its C++ type and keeps the first match, so the test does not depend on
    // an object name.
    LanguagePreferencesGroup* group = nullptr;
    for (auto* widget : window->findChildren<QWidget*>())
        if (!group)
            group = dynamic_cast<LanguagePreferencesGroup*>(widget);
    ASSERT_TRUE(group);
    MainQueue::drain();  // the list takes its languages on the main queue
    auto& dropdown = group->dropdown();
    auto* list = dynamic_cast<LanguageDropdownListViewController*>(&dropdown.list());
    ASSERT_TRUE(list) << "the list comes from the dropdown storyboard";
    ASSERT_EQ(list->rowCount(), 6);
    EXPECT_EQ(list->tableView().model()->index(0, 0).data().toString(), "Deutsch");
    EXPECT_EQ(dropdown.chosenItem()->code, "en") << "the face shows the language in force";
    EXPECT_EQ(find<QWidget>("LanguageDropdown-Face"), &dropdown.face());
    QTest::mouseClick(&dropdown.face(), Qt::LeftButton);
    ASSERT_TRUE(dropdown.isExpanded());
    // Row 0 was checked above to be "Deutsch", which is why the stored code below is "de".
    list->pickRow(0);
    EXPECT_FALSE(dropdown.isExpanded());
    // A single press stores the speed limit and the language together; the language change is what
    // brings up the restart question after the saved message.
    save->click();
    EXPECT_EQ(window->flow().messages()->currentAlert(), "Your preferences have been saved.");
    // The upload limit comes first; the download field was not touched and stays 0.
    EXPECT_EQ(world.restartedUpdater()->bandwidthThrottling(), OVBandwidthThrottling(25, 0));
    EXPECT_EQ(world.languageSettings->currentLanguage().code, "de");
    ASSERT_TRUE(questionShown());
    EXPECT_EQ(find<QPushButton>("SettingsWindow-ConfirmationConfirm")->text(), "Restart Now");
    answer(true);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(save->isEnabled());
    // The engine receives its settings after the save has returned, so the main queue is run until
    // they arrive, for at most five seconds.
    ASSERT_TRUE(MainQueue::runUntil([&] { return !world.processes->engineSettings.empty(); }, 5s));
    MainQueue::drain();  // the refresh notifier's reload
    EXPECT_FALSE(save->isEnabled()) << "still disabled after the reload";
}

// The speed fields and the proxy port take whole signed 64-bit numbers only: a letter, a separator, a sign
// without digits or a digit that would leave the range is refused as it is typed, and the largest number
// is kept whole.
TEST_F(SettingsWindowTest, TheSpeedAndPortFieldsTakeWholeSigned64BitNumbersOnly)
{
    tapTab(1);
    find<QCheckBox>("PreferencesView-SetUpProxyButton")->click();
    struct Case {
        const char* typed;
        const char* kept;
    };
    // A refused character does not stop the ones after it: "1.5" loses the dot and becomes "15".
    // In "-7" the minus is refused because it stands alone when typed. The last case is the
    // largest signed 64-bit number with one more 9, and only that final digit is refused.
    const Case cases[] = {{"80a8", "808"}, {"1.5", "15"}, {"1 000", "1000"}, {"7-", "7"}, {"-7", "7"},
                          {"92233720368547758079", "9223372036854775807"}};
    for (const char* name : {"PreferencesView-MaxUploadSpeedTextField", "PreferencesView-MaxDownloadSpeedTextField", "PreferencesView-PortTextField"}) {
        auto* field = find<QLineEdit>(name);
        ASSERT_TRUE(field) << name;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " typed " + c.typed);
            // Each case must start from an empty field, or its digits would join those of the case
            // before.
            field->clear();
            QTest::keyClicks(field, c.typed);
            EXPECT_EQ(field->text().toStdString(), c.kept);
        }
    }
    // The largest number reaches the page's model as typed.
    EXPECT_EQ(window->flow().preferencesPage()->viewModel()->port, "9223372036854775807");
    // The fields still hold the last case of the loop. The model keeps the port as text and the
    // speed as a number, so this shows that the conversion loses nothing at the top of the range.
    EXPECT_EQ(window->flow().preferencesPage()->viewModel()->maxDownloadSpeed, 9223372036854775807);
}

// The co-editing notice wraps in the page's width, and only its "Drives" takes the user to the Drives tab.
TEST_F(SettingsWindowTest, TheCoEditingNoticeWrapsAndOnlyItsDrivesLinkShowsTheDrivesTab)
{
    tapTab(1);
    auto* notice = find<LinkTextField>("PreferencesView-CollaborationDescription");
    ASSERT_TRUE(notice);
    // Lets the pending layout run, so the notice has its final width and the sizes measured below
    // are the ones the user would see.
    QApplication::processEvents();
    EXPECT_EQ(notice->text().toStdString(), "Co-editing options have moved to Drives. You can find them under each drives three dot menu, "
                                            "by selecting the configuration option.");
    // The notice's own rectangle starts at 0,0, so its corner is mapped to the window before the
    // two are compared.
    const QRect inWindow(notice->mapTo(window.get(), QPoint(0, 0)), notice->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << "the notice is cut off";
    // At least two lines' height in the notice's own font shows that the text has wrapped.
    EXPECT_GE(notice->height(), 2 * notice->fontMetrics().height()) << "the notice does not wrap";
    auto link = notice->linkRect();
    ASSERT_TRUE(link);
    EXPECT_TRUE(notice->rect().contains(*link));
    {
        // Keeps a picture of the page for a person to look at. The test only checks that it could
        // be written, and create_directories accepts a folder that already exists.
        const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "settings-window";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(window->grab().save(QString::fromStdString((folder / "preferences-page.png").string())));
    }

    // Through the window as the user clicks: the text beside the link does nothing, the link shows Drives.
    ASSERT_TRUE(window->windowHandle());
    // Sent to the native window and not to the notice, so Qt itself decides which widget lies
    // under the point. The point is at the link's height but 2 pixels from the notice's left edge,
    // on plain text.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, notice->mapTo(window.get(), QPoint(2, link->center().y())));
    QApplication::processEvents();
    EXPECT_EQ(shown(), window->flow().preferencesPage());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, notice->mapTo(window.get(), link->center()));
    // The link's effect may pass through the main queue and then through Qt's events, so both are
    // run before the page is checked.
    MainQueue::drain();
    QApplication::processEvents();
    EXPECT_EQ(shown()->objectName(), "DrivesViewController");
}

TEST_F(SettingsWindowTest, DebugLoggingSwitchAndItsLabelStoreAndAnnounceTheLevel)
{
    tapTab(2);
    auto* box = find<QCheckBox>("HelpView-EnableDebugLogsButton");
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(world.userPreferences->isDebugLoggingEnabled());
    ASSERT_FALSE(world.processes->notifications.empty());
    bool announced = false;
    // Other notifications may have been recorded too, so the whole list is searched for the one
    // with this name and level instead of checking a position.
    for (const auto& [name, params] : world.processes->notifications)
        announced = announced || (name == "loglevel_changed" && params == nlohmann::json{{"level", 500}});
    EXPECT_TRUE(announced);

    auto* label = find<QLabel>("HelpView-EnableDebugLogsLabel");
    // The text beside the box acts as part of it: the box was on, so a click on the label switches
    // it off and stores that.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(world.userPreferences->isDebugLoggingEnabled());
    world.updater->updateDebugLogLevel(true);  // changed elsewhere
    // A change made outside the page reaches the box later, so the main queue is run until it
    // shows.
    ASSERT_TRUE(MainQueue::runUntil([&] { return box->isChecked(); }, 5s));
}

TEST_F(SettingsWindowTest, ContactSupportOpensOnceAfterABurstAndLeavingWithTextAsksFirst)
{
    tapTab(2);
    auto* contact = find<QPushButton>("HelpView-ContactSupportButton");
    // Three presses in quick succession count as one request, and the form opens only once they
    // have stopped.
    for (int click = 0; click < 3; ++click)
        contact->click();
    EXPECT_FALSE(window->flow().helpPage()->contactSupport()) << "the form waits for the end of the burst";
    ASSERT_TRUE(MainQueue::runUntil([&] { return window->flow().helpPage()->contactSupport() != nullptr; }, 5s));
    auto* form = window->flow().helpPage()->contactSupport();
    MainQueue::drain();
    contact->click();
    // Waits with events running, so that the further click has time to take effect. The pointer
    // compared below must still be the first form's.
    QTest::qWait(600);
    MainQueue::drain();
    EXPECT_EQ(window->flow().helpPage()->contactSupport(), form) << "one form at a time";

    // Typed text is what makes leaving ask; the phone field alone is enough, with no description
    // entered.
    QTest::keyClicks(form->findChild<QLineEdit*>("ContactSupportView-PhoneTextField"), "+1 555");
    tapTab(0);
    ASSERT_TRUE(questionShown());
    answer(false);
    EXPECT_EQ(shown(), window->flow().helpPage());
    // Staying on the page must keep the form open as well, while the confirmed leave below closes
    // it.
    EXPECT_TRUE(window->flow().helpPage()->contactSupport());
    tapTab(0);
    answer(true);
    EXPECT_EQ(shown()->objectName(), "DrivesViewController");
    EXPECT_FALSE(window->flow().helpPage()->contactSupport());
}

TEST_F(SettingsWindowTest, ContactSupportSendsTheMessageAndClosesTheForm)
{
    tapTab(2);
    find<QPushButton>("HelpView-ContactSupportButton")->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return window->flow().helpPage()->contactSupport() != nullptr; }, 5s));
    auto* form = window->flow().helpPage()->contactSupport();
    form->findChild<QPlainTextEdit*>("ContactSupportView-DescriptionTextField")->setPlainText("The drive does not mount");
    form->findChild<QPushButton*>("ContactSupportView-SendButton")->click();
    // The form closes by itself once the message is sent, so the test does not use the form
    // pointer after this line.
    ASSERT_TRUE(MainQueue::runUntil([&] { return window->flow().helpPage()->contactSupport() == nullptr; }, 5s));
    ASSERT_EQ(support->sent.size(), 1u);
    EXPECT_EQ(support->sent[0].first, "The drive does not mount");
    EXPECT_EQ(window->flow().messages()->currentAlert(), "Your message has been sent to Orvane Support.");
    // The logs are prepared once for the one message sent.
    EXPECT_EQ(world.processes->prepareLogsCalls, 1);
}

// The phone field takes only what reads as a number after one leading "+": what else is typed is refused
// key by key, and the contact sent is the text as it stands.
TEST_F(SettingsWindowTest, ContactSupportPhoneFieldTakesOnlyANumberAfterOnePlus)
{
    tapTab(2);
    find<QPushButton>("HelpView-ContactSupportButton")->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return window->flow().helpPage()->contactSupport() != nullptr; }, 5s));
    auto* form = window->flow().helpPage()->contactSupport();
    auto* phone = form->findChild<QLineEdit*>("ContactSupportView-PhoneTextField");
    // Key by key: the first "+" and the 1 stay, the space and brackets go, 555 stays, then 01 and
    // 00 stay without the dash. The second "+" and the "x" are refused, and the 9 is still taken,
    // which gives "+155501009".
    QTest::keyClicks(phone, "+1 (555) 01-00+x9");
    EXPECT_EQ(phone->text(), "+155501009");
    form->findChild<QPlainTextEdit*>("ContactSupportView-DescriptionTextField")->setPlainText("The drive does not mount");
    form->findChild<QPushButton*>("ContactSupportView-SendButton")->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return window->flow().helpPage()->contactSupport() == nullptr; }, 5s));
    ASSERT_EQ(support->sent.size(), 1u);
    EXPECT_EQ(support->sent[0].second, "+155501009");
}

TEST_F(SettingsWindowTest, OfflineFoldersPageComesSecondAndTheShownPageStaysSelected)
{
    window->flow().showPage(PreferencesTabBarFlowController::Page::preferences);
    // The new page goes in at index 1, before the shown preferences page, so that page moves from
    // 1 to 2. The selection has to follow the page and not keep its number, and to move back when
    // the page is removed.
    window->flow().setOfflineFoldersAllowed(true);
    EXPECT_EQ(window->tabBar().selectedIndex(), 2u);
    EXPECT_EQ(find<QToolButton>("PreferencesTabBar-Tab-1")->text(), "Manage offline folders");
    window->flow().setOfflineFoldersAllowed(false);
    EXPECT_EQ(window->tabBar().selectedIndex(), 1u);
    EXPECT_EQ(shown(), window->flow().preferencesPage());
    window->flow().setOfflineFoldersAllowed(true);
    window->flow().showPage(PreferencesTabBarFlowController::Page::offlineFolders);
    EXPECT_EQ(shown()->objectName(), "OfflineFoldersViewController");
}

TEST(SettingsWindowPages, APluggedInDrivesPageIsShownFirstAndItsOwnAnswerDecidesLeaving)
{
    ensureApplication();
    PreferencesWorld world;
    // Holds the answer the drives page still owes, so the test decides when and how leaving is
    // settled. It is declared before the window because the page's callback writes to it.
    std::function<void(bool)> pending;
    // Makes the page and wraps it with its title and its own leave question, which takes the place
    // of the window's confirmation for this page.
    auto drivesPage = [&](QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("PluggedDrives");
        return SettingsPageItem::wrap(page, "Drives", [&](std::function<void(bool)> completion) { pending = std::move(completion); });
    };
    SettingsWindow window(std::make_shared<PreferencesTabBarFlowController>(
        PreferencesTabBarFlowController::Dependencies{PreferencesDependencies(world.updater, world.languageSettings), nullptr, {}, {},
                                                      std::make_shared<OVURLOpener>([](const std::string&) { return true; }, DispatchQueue::global()),
                                                      [] { return false; }, world.updater, nullptr, {}, HelpAddresses{}},
        drivesPage));
    ASSERT_EQ(window.tabBar().currentWidget()->objectName(), "PluggedDrives");
    window.flow().showPage(PreferencesTabBarFlowController::Page::help);
    // The request has only asked the page so far; the tab changes when the stored completion is
    // called with true.
    ASSERT_TRUE(pending);
    pending(false);  // an open configure-drive sheet keeps the user
    EXPECT_EQ(window.tabBar().currentWidget()->objectName(), "PluggedDrives");
    // The refusal ended the first request, so help has to be asked for again, which stores a new
    // completion.
    window.flow().showPage(PreferencesTabBarFlowController::Page::help);
    pending(true);
    EXPECT_EQ(window.tabBar().currentWidget(), window.flow().helpPage());
}

// The window's own pages show their titles in the one header title look of the settings pages (the
// drives and offline folders pages are tried in SettingsPagesTest): the style's font at its full size
// where the title fits.
TEST_F(SettingsWindowTest, ThePagesTitlesHaveTheOneHeaderTitleLook)
{
    using Page = PreferencesTabBarFlowController::Page;
    // The expected font is taken from the current theme and not written out, so a change of the
    // theme's title style does not break the test.
    const auto style = ThemeProvider::shared()->currentTheme().headerTitleStyle();
    ASSERT_TRUE(style.font);
    const QFont expected = ThemeStyles::font(*style.font);
    const struct {
        Page page;
        const char* identifier;
        const char* text;
    } cases[] = {{Page::preferences, "PreferencesView-Title", "Change Preferences"},
                 {Page::help, "HelpView-Title", "Help and Support"}};
    for (const auto& c : cases) {
        window->flow().showPage(c.page);
        // The condition is never true, so this processes events for the full 50 milliseconds and
        // gives the page time to lay out its title.
        processEventsUntil([] { return false; }, 50ms);
        auto* title = shown()->findChild<QLabel*>(c.identifier);
        ASSERT_TRUE(title) << c.text;
        EXPECT_EQ(title->text().toStdString(), c.text);
        EXPECT_EQ(title->font().family(), expected.family()) << c.text;
        EXPECT_EQ(title->font().weight(), expected.weight()) << c.text;
        // A title shrunk to fit its space would have a smaller point size, so equality here also
        // shows that the text fits at full size.
        EXPECT_EQ(title->font().pointSizeF(), expected.pointSizeF()) << c.text;
    }
}
