// The test harness's accounts and logins offscreen: the accounts mock over the scenario's drives, the help
// tab asking it whether contact support has an account, and a new-drive login started from the settings
// tab's Drives page in the real login window over the login mocks, which ends with a new drive in the
// scenario's drives world after its connecting delay (the window's pages are written to
// ui-screenshots/login-mocks).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/AccountsProviderMock.h"
#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/ScenarioSettingsPages.h"
#include "Components/Authentication/Strings/LoginStrings.h"
#include "Components/Authentication/TestHarness/LoginSessionsSupervisorMock.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Login/LoginWindowController.h"
#include "UI/Login/QtLoginWindowRendererFactory.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/SettingsWindow.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

using namespace std::chrono_literals;

namespace {

// Builds one entry of the scenario's "drives" list. The name also gives the mount point and both
// domain strings: "Work" becomes /home/ann/Orvane/Work and Work.orvane.com.
nlohmann::json drive(const std::string& name, const std::string& uuid, std::optional<std::uint64_t> userId)
{
    nlohmann::json json = {{"driveName", name},          {"driveUUID", uuid},         {"mountPoint", "/home/ann/Orvane/" + name},
                           {"offlinePath", "some/path"}, {"deviceID", "DEV-" + uuid}, {"mountStatus", true},
                           {"cloudStartPath", ""},       {"username", "ann.lee"},     {"domainURLString", name + ".orvane.com"},
                           {"actualDomainURLString", name + ".orvane.com"}};
    // Without an id the key is left out rather than written as null, which is the case where the
    // accounts mock falls back to user id 10.
    if (userId)
        json["userId"] = *userId;
    return json;
}

// The login mocks' answers for a login that goes through without single sign-on or
// reauthentication. The user name typed in the tests must be the one listed here under
// acme.example.com, because that is how its domain is found.
nlohmann::json loginScenario()
{
    // The single-element inner braces become a JSON array, so a domain maps to a list of users and
    // more can be added beside this one.
    return {{"domainsWithUserbase", {{"acme.example.com", {"ann@example.com"}}}},
            {"forgotPasswordShouldSucceed", true},
            {"shouldUseSSO", false},
            {"serviceAccount", false},
            {"accountLocked", false},
            {"associatedPayload", {{"access_token", "scenario-voucher"}, {"userId", 42}}},
            {"associatedAuthCode", "scenario-permit"},
            {"malformedResponses", false},
            {"isReauthentication", false}};
}

// Reads the world's current list afresh and flattens its sections in order, so back() is the last
// item of the last section. Each call returns copies: a caller waiting for a change has to call it
// again.
std::vector<DrivesListItem> listed(const std::shared_ptr<DriveProviderMock>& world)
{
    std::vector<DrivesListItem> items;
    // The callback fills a local by reference and the result is returned straight after, so this
    // relies on load calling back before it returns.
    world->drivesProvider()->load({100, 0}, [&](const auto& sections, const auto&) {
        for (const auto& section : sections)
            items.insert(items.end(), section.begin(), section.end());
    });
    return items;
}

// Finds a descendant by object name at any depth, passing over hidden ones, or returns null.
// isVisible is false for a widget inside a hidden parent too, so controls on a page that is not
// showing are not matched.
template <typename Widget>
Widget* shownChild(QWidget& root, const char* name)
{
    for (auto* found : root.findChildren<Widget*>(name))
        if (found->isVisible())
            return found;
    return nullptr;
}

// Qt lists hidden top-level windows as well, so the name alone would not tell that a login window
// is open. Null means none is showing, which the tests use as their waiting condition.
QWidget* shownLoginWindow()
{
    for (auto* window : QApplication::topLevelWidgets())
        if (window->objectName() == LoginWindowController::kAccessibilityIdentifier && window->isVisible())
            return window;
    return nullptr;
}

// The window as it shows, written for a look; it must not be blank.
void writeScreenshot(QWidget& window, const std::string& name)
{
    const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "login-mocks";
    std::filesystem::create_directories(folder);
    QImage image = window.grab().toImage();
    // A fatal assertion here leaves only this helper; the calling test carries on with its next
    // step.
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> colours;
    // Every fourth pixel in both directions is enough to tell a drawn page from an empty one: a
    // 400x200 image gives 100 x 50 = 5000 samples. At least three different colours must turn up,
    // so a plain background with a single further colour still counts as blank.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 2u) << name << " rendered blank";
    EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + ".png")).string())));
}

}  // namespace

TEST(TestModeAccounts, OneAccountPerScenarioDriveWithPlaceholderTokensAndUserIdTenWhenTheDriveHasNone)
{
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive("Work", "UUID-1", 7), drive("Studio", "UUID-2", std::nullopt)}}}}});
    AccountsProviderMock accounts(*scenario);
    auto all = accounts.accounts();
    ASSERT_EQ(all.size(), 2u);
    for (const auto& account : all) {
        SCOPED_TRACE(account.drive->driveName);
        EXPECT_EQ(account.token->UUID, account.drive->driveUUID);
        EXPECT_EQ(account.token->domain, account.drive->domainURLString);
        // The placeholder is checked by its shape, five letters from a to z, and not by a fixed
        // value; both tokens of an account carry the same one.
        EXPECT_EQ(account.token->accessToken, account.token->refreshToken);
        EXPECT_EQ(account.token->accessToken.size(), 5u);
        EXPECT_TRUE(std::all_of(account.token->accessToken.begin(), account.token->accessToken.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        EXPECT_EQ(account.token->workgroupID, "workgroupdId");
    }
    EXPECT_EQ(all[0].drive->driveName, "Work");
    EXPECT_EQ(all[0].token->userId, 7u);
    EXPECT_EQ(all[1].token->userId, 10u);
    EXPECT_EQ(accounts.uniqueAccounts().size(), 2u) << "nothing is deduplicated";
    // Compares the pointers, not the drives' contents. The first list is still held in all, so a
    // new drive cannot turn up at the old address by chance.
    EXPECT_NE(accounts.accounts()[0].drive, all[0].drive) << "made anew at every call";
}

TEST(TestModeAccounts, FollowTheScenarioNotTheDrivesTheWorldAddsOrRemoves)
{
    offscreenApplication();
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive("Work", "UUID-1", std::nullopt)}}}}});
    auto world = DriveProviderMock::make(*scenario->drivesScenario());
    AccountsProviderMock accounts(*scenario);
    // Nobody logs in here: the context is filled in by hand with the user name and domain, then
    // given directly to the world's drive creator.
    auto context = std::make_shared<LoginContext>("LOGIN-1", LoginIntent::newDrive, std::nullopt, std::nullopt);
    context->setUsername(Username::email("ann@example.com"));
    context->setDomain(Domain{"Acme", "acme.example.com", "acme", std::nullopt});
    std::optional<std::string> mountPoint;
    // The wait below ends only when a mount point has been handed over, so an answer without one
    // fails the test just as no answer does.
    world->driveCreator()->addDriveWithLoginContext(context, [&](bool, std::optional<std::string> mounted) { mountPoint = mounted; });
    ASSERT_TRUE(processEventsUntil([&] { return mountPoint.has_value(); }));
    EXPECT_EQ(listed(world).size(), 2u);
    EXPECT_EQ(accounts.accounts().size(), 1u);
    bool removed = false;
    // Takes away the first listed drive once the added one is in. The accounts are counted after
    // each change and must stay at the scenario's single drive.
    world->remover()->remove(listed(world).front().drive, false, [&](bool, std::optional<Error>) { removed = true; });
    ASSERT_TRUE(processEventsUntil([&] { return removed; }));
    EXPECT_EQ(accounts.accounts().size(), 1u);
}

TEST(TestModeAccounts, TheHelpTabHasAnAccountToContactSupportForWhileTheScenarioListsADrive)
{
    offscreenApplication();
    for (bool withDrive : {true, false}) {
        SCOPED_TRACE(withDrive ? "a drive" : "no drive");
        auto drives = withDrive ? nlohmann::json::array({drive("Work", "UUID-1", std::nullopt)}) : nlohmann::json::array();
        auto scenario = scenarioWith({{"drivesScenario", {{"drives", drives}}}});
        auto pages = ScenarioSettingsPages::make(*scenario, {ConnectionMonitorMock::create(*scenario, DispatchQueue::main()), nullptr, nullptr,
                                                             std::make_shared<DialogAlertDisplay>(), {}, nullptr, {}, nullptr, nullptr});
        // Declared after the pages, so the window is destroyed before them at the end of each
        // round.
        std::unique_ptr<SettingsWindow> window(pages->makeSettingsWindow(nullptr));
        // A reference into the window's own flow, valid only while the window lives. It is checked
        // for being set before it is called.
        const auto& hasAccounts = window->flow().helpFlow().collaborators().hasAccounts;
        ASSERT_TRUE(hasAccounts);
        EXPECT_EQ(hasAccounts(), withDrive);
    }
}

namespace {

// The settings tab as test mode makes it, with the login sessions supervisor mock over the real login
// windows and the scenario's drives world as its drive creator.
class TestModeLogin : public testing::Test {
protected:
    // The order matters: the world comes first because the login sessions take its drive creator
    // and reauthenticator, and the settings pages then take both the sessions and that same world.
    // A drive added by a login therefore appears in the list the Drives page shows.
    void SetUp() override
    {
        offscreenApplication();
        setenv("ui_tests", "enabled", 1);  // no browser opens from the login window
        auto drives = nlohmann::json{{"drives", {drive("Work", "UUID-1", std::nullopt)}},
                                     {"pendingDrives", {{{"driveID", "PENDING-1"}, {"driveName", "Projects"}, {"domain", "acme.example.com"}}}},
                                     {"connectingDelay", 0.3}};
        scenario = scenarioWith({{"drivesScenario", drives}, {"loginScenario", loginScenario()}});
        world = DriveProviderMock::make(*scenario->drivesScenario());
        auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
        // The connection check holds its own reference to the monitor and asks it at each call, so
        // it reports the state at that moment and not the one at set-up.
        sessions = LoginSessionsSupervisorMock::create(
            std::make_shared<QtLoginWindowRendererFactory>(QtLoginWindowRendererFactory::defaultDependencies()),
            {scenario->loginScenario(), [monitor] { return monitor->statusInfo().connected(); }},
            world->driveCreator(), world->driveReauthenticator());
        pages = ScenarioSettingsPages::make(*scenario, {monitor, CloudConfigurationUpdatesNotifierMock::create(*scenario), nullptr,
                                                        std::make_shared<DialogAlertDisplay>(), {}, world, {}, nullptr, nullptr},
                                            {sessions, nullptr});
        settings.reset(pages->makeSettingsWindow(nullptr));
        settings->resize(455, 576);
        settings->show();
        // Finds the page by its C++ type and accepts it only once it has items, so the tests can
        // use drivesPage without checking for null or an empty list. If this fails, googletest
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(processEventsUntil([&] {
            for (auto* widget : settings->findChildren<QWidget*>())
                if (auto* page = dynamic_cast<DrivesViewController*>(widget); page && !page->items().empty())
                    drivesPage = page;
            return drivesPage != nullptr;
        }));
    }
    void TearDown() override
    {
        // A login that ended by closing its own window leaves nothing to close here. The new-drive
        // test leaves its window open on the connected drive, and its session ends through this
        // close.
        if (auto* login = shownLoginWindow())
            login->close();
        EXPECT_TRUE(processEventsUntil([&] { return !sessions->hasRunningSessions(); })) << "a closed window's session still runs";
    }

    // Types the user name, or the password, in the login window's page and continues; the page it leaves
    // has slid out afterwards. With a name the page is written to the screenshots.
    void enter(QWidget& login, const char* view, const std::string& text, const std::string& screenshot = {})
    {
        QLineEdit* field = nullptr;
        // For example "UsernameView" gives "UsernameView-UsernameTextField" and "PasswordView"
        // gives "PasswordView-PasswordTextField".
        const std::string fieldName = std::string(view) + (std::string(view) == "UsernameView" ? "-UsernameTextField" : "-PasswordTextField");
        ASSERT_TRUE(processEventsUntil([&] {
            // Looked up again on each pass, because pages come and go while events are processed.
            // The count beside it includes hidden fields, so it drops to one only when the
            // previous page's field is gone from the window.
            field = shownChild<QLineEdit>(login, fieldName.c_str());
            // A single page: the one before has slid out.
            return field && login.findChildren<QLineEdit*>().size() == 1;
        })) << "no " << view;
        // Sends a key press and release for each character, so the page reacts as it would to a
        // user typing and can enable its button.
        QTest::keyClicks(field, QString::fromStdString(text));
        if (!screenshot.empty())
            writeScreenshot(login, screenshot);
        auto* next = shownChild<QAbstractButton>(login, (std::string(view) + "-ContinueButton").c_str());
        // Clicking a disabled button does nothing in Qt, so without this check a refused entry
        // would show up only later, as a wait that runs out.
        ASSERT_TRUE(next && next->isEnabled());
        next->click();
    }

    // Members are destroyed in reverse order, so the settings window goes before the pages,
    // sessions and world it was built from. drivesPage is a plain pointer into that window and
    // must not be used after it.
    std::shared_ptr<const Scenario> scenario;
    std::shared_ptr<DriveProviderMock> world;
    std::shared_ptr<LoginSessionsSupervisorMock> sessions;
    std::shared_ptr<AppSettingsPages> pages;
    std::unique_ptr<SettingsWindow> settings;
    DrivesViewController* drivesPage = nullptr;
};

}  // namespace

TEST_F(TestModeLogin, ANewDriveLoginFromTheDrivesPageEndsWithTheNewDriveInTheDrivesWorldAfterTheConnectingDelay)
{
    auto* addDrive = shownChild<QAbstractButton>(*drivesPage, "GenericView-ActionButton");
    ASSERT_TRUE(addDrive) << "no add-drive button";
    addDrive->click();
    ASSERT_TRUE(processEventsUntil([] { return shownLoginWindow() != nullptr; })) << "no login window";
    // A second add while the window shows opens no other window.
    sessions->startNewDriveLoginSession();
    EXPECT_EQ(sessions->sessionCount(), 1u);

    QWidget& login = *shownLoginWindow();
    enter(login, "UsernameView", "ann@example.com", "username");
    enter(login, "PasswordView", "pw-example", "password");

    // The drive is listed at once, unmounted, and mounted after the delay.
    ASSERT_TRUE(processEventsUntil([&] { return listed(world).size() == 3; })) << "the scenario's domain of the user name was not found";
    auto added = listed(world).back();
    ASSERT_TRUE(added.drive);
    EXPECT_EQ(added.drive->driveName, "Domain 0");
    EXPECT_EQ(added.drive->domainURLString, "acme.example.com");
    EXPECT_EQ(added.drive->username, "ann@example.com");
    EXPECT_EQ(added.drive->mountPoint, "some-mount-point");
    // The item copied above keeps its unmounted state, so the list is read anew until its last
    // entry is mounted.
    ASSERT_TRUE(processEventsUntil([&] { return listed(world).back().mounted; }, 5s));
    // The page updates its own items separately from the world, so a mounted drive there does not
    // yet mean that it is shown here.
    ASSERT_TRUE(processEventsUntil([&] { return drivesPage->items().size() == 3; })) << "the Drives page did not list the new drive";
    // The progress page has slid out too.
    auto settingUp = [&] {
        for (auto* label : login.findChildren<QLabel*>())
            if (label->isVisible() && label->text().toStdString() == LoginStrings::settingUpYourDrive())
                return true;
        return false;
    };
    // Both pages can be visible during the slide, so the new button alone is not enough: the
    // screenshot below would catch the old page as well.
    ASSERT_TRUE(processEventsUntil([&] { return shownChild<QWidget>(login, "DriveConnectedView-OpenFolderButton") && !settingUp(); }))
        << "the login window does not show the connected drive";
    writeScreenshot(login, "connected");
}

TEST_F(TestModeLogin, APendingDrivesConnectLogsInAtItsDomainAndAddsTheDriveWhileThePendingOneStaysListed)
{
    // Stays -1 when no item is pending, which the check after the loop turns into a failure before
    // the row is used.
    int row = -1;
    for (std::size_t index = 0; index < drivesPage->items().size(); ++index)
        if (drivesPage->items()[index].pendingDrive)
            row = static_cast<int>(index);
    ASSERT_GE(row, 0) << "the pending drive is not listed";
    auto* menu = drivesPage->contextMenu(row);
    ASSERT_TRUE(menu);
    QAction* connect = nullptr;
    for (auto* action : menu->actions())
        if (action->text().toStdString() == DrivesStrings::contextMenuConnect())
            connect = action;
    ASSERT_TRUE(connect) << "no Connect in the pending drive's menu";
    // Runs the action as if it had been chosen, without opening the menu on screen.
    connect->trigger();
    ASSERT_TRUE(processEventsUntil([] { return shownLoginWindow() != nullptr; })) << "no login window";
    auto pending = sessions->sessions(LoginIntent::pendingDrive);
    ASSERT_EQ(pending.size(), 1u);
    // These three values are the driveID, driveName and domain of the pending drive in SetUp,
    // carried over into the login's context.
    EXPECT_EQ(pending[0]->context()->identifier(), "PENDING-1");
    EXPECT_EQ(pending[0]->context()->driveLabel(), "Projects");
    EXPECT_EQ(pending[0]->context()->inputDomainUrl(), "acme.example.com");

    QWidget& login = *shownLoginWindow();
    enter(login, "UsernameView", "ann@example.com");
    enter(login, "PasswordView", "pw-example");
    // The size is tested first, so back() is read only from a list with entries. Three means the
    // pending drive was kept; had the new one replaced it, the count would stay at two.
    ASSERT_TRUE(processEventsUntil([&] { return listed(world).size() == 3 && listed(world).back().mounted; }));
    auto items = listed(world);
    EXPECT_EQ(items.back().drive->driveName, "Domain 0");
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const DrivesListItem& item) { return item.pendingDrive.has_value(); }))
        << "the pending drive is no longer listed";
    // A silent login closes its window once the drive is there.
    EXPECT_TRUE(processEventsUntil([&] { return !sessions->hasRunningSessions(); }));
}
