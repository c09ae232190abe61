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
#include <QLineEdit>
#include <QTest>

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/AccountsProviderMock.h"
#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/ScenarioSettingsPages.h"
#include "Components/Authentication/TestHarness/LoginSessionsSupervisorMock.h"
#include "Components/DrivesSettings/DrivesSettingsHarness.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Login/LoginWindowController.h"
#include "UI/Login/QtLoginWindowRendererFactory.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/SettingsWindow.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;

namespace {

// The default scenario with the given sub-scenarios.
std::shared_ptr<const OVTestScenario> scenarioWith(const nlohmann::json& subScenarios)
{
    nlohmann::json document = OVTestScenario::defaultScenario()->encode();
    for (const auto& [key, value] : subScenarios.items())
        document[key] = value;
    auto scenario = OVTestScenario::decode(document.dump());
    EXPECT_TRUE(scenario) << scenario.error().description();
    return scenario ? *scenario : OVTestScenario::defaultScenario();
}

nlohmann::json drive(const std::string& name, const std::string& uuid, std::optional<std::uint64_t> userId)
{
    nlohmann::json json = {{"driveName", name},          {"driveUUID", uuid},         {"mountPoint", "/home/ann/Orvane/" + name},
                           {"offlinePath", "some/path"}, {"deviceID", "DEV-" + uuid}, {"mountStatus", true},
                           {"cloudStartPath", ""},       {"username", "ann.lee"},     {"domainURLString", name + ".orvane.com"},
                           {"actualDomainURLString", name + ".orvane.com"}};
    if (userId)
        json["userId"] = *userId;
    return json;
}

nlohmann::json loginScenario()
{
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

std::vector<DrivesListItem> listed(const std::shared_ptr<DrivesSettingsHarness>& world)
{
    std::vector<DrivesListItem> items;
    world->drivesProvider()->load({100, 0}, [&](const auto& sections, const auto&) {
        for (const auto& section : sections)
            items.insert(items.end(), section.begin(), section.end());
    });
    return items;
}

template <typename Widget>
Widget* shownChild(QWidget& root, const char* name)
{
    for (auto* found : root.findChildren<Widget*>(name))
        if (found->isVisible())
            return found;
    return nullptr;
}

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
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 2u) << name << " rendered blank";
    EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + ".png")).string())));
}

}  // namespace

TEST(TestModeAccounts, OneAccountPerScenarioDriveWithPlaceholderTokensAndUserIdTenWhenTheDriveHasNone)
{
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive("Work", "UUID-1", 7), drive("Studio", "UUID-2", std::nullopt),
                                                                   {{"driveName", "broken"}}}}}}});
    AccountsProviderMock accounts(*scenario);
    auto all = accounts.accounts();
    ASSERT_EQ(all.size(), 2u) << "a drive that does not decode has no account";
    for (const auto& account : all) {
        SCOPED_TRACE(account.drive->driveName);
        EXPECT_EQ(account.token->UUID, account.drive->driveUUID);
        EXPECT_EQ(account.token->domain, account.drive->domainURLString);
        EXPECT_EQ(account.token->accessToken, account.token->refreshToken);
        EXPECT_EQ(account.token->accessToken.size(), 5u);
        EXPECT_TRUE(std::all_of(account.token->accessToken.begin(), account.token->accessToken.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        EXPECT_EQ(account.token->workgroupID, "workgroupdId");
    }
    EXPECT_EQ(all[0].drive->driveName, "Work");
    EXPECT_EQ(all[0].token->userId, 7u);
    EXPECT_EQ(all[1].token->userId, 10u);
    EXPECT_EQ(accounts.uniqueAccounts().size(), 2u) << "nothing is deduplicated";
    EXPECT_NE(accounts.accounts()[0].drive, all[0].drive) << "made anew at every call";
}

TEST(TestModeAccounts, FollowTheScenarioNotTheDrivesTheWorldAddsOrRemoves)
{
    offscreenApplication();
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive("Work", "UUID-1", std::nullopt)}}}}});
    auto world = DrivesSettingsHarness::make(scenario->subScenario("drivesScenario"), nlohmann::json::object());
    AccountsProviderMock accounts(*scenario);
    auto context = std::make_shared<LoginContext>("LOGIN-1", LoginIntent::newDrive, std::nullopt, std::nullopt);
    context->setUsername(Username::email("ann@example.com"));
    context->setDomain(Domain{"Acme", "acme.example.com", "acme", std::nullopt});
    std::optional<std::string> mountPoint;
    world->driveCreator()->addDriveWithLoginContext(context, [&](bool, std::optional<std::string> mounted) { mountPoint = mounted; });
    ASSERT_TRUE(processEventsUntil([&] { return mountPoint.has_value(); }));
    EXPECT_EQ(listed(world).size(), 2u);
    EXPECT_EQ(accounts.accounts().size(), 1u);
    bool removed = false;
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
                                                             std::make_shared<DialogAlertDisplay>(), {}, nullptr, {}});
        std::unique_ptr<SettingsWindow> window(pages->makeSettingsWindow(nullptr));
        const auto& hasAccounts = window->helpFlow().collaborators().hasAccounts;
        ASSERT_TRUE(hasAccounts);
        EXPECT_EQ(hasAccounts(), withDrive);
    }
}

TEST(TestModeLogin, ANewDriveLoginFromTheDrivesPageEndsWithTheNewDriveInTheDrivesWorldAfterTheConnectingDelay)
{
    offscreenApplication();
    setenv("ui_tests", "enabled", 1);  // no browser opens from the login window
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive("Work", "UUID-1", std::nullopt)}}, {"connectingDelay", 0.3}}},
                                  {"loginScenario", loginScenario()}});
    auto world = DrivesSettingsHarness::make(scenario->subScenario("drivesScenario"), nlohmann::json::object());
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    auto sessions = LoginSessionsSupervisorMock::create(
        std::make_shared<QtLoginWindowRendererFactory>(QtLoginWindowRendererFactory::defaultDependencies()),
        {LoginScenario::fromSubScenario(scenario->subScenario("loginScenario")), [monitor] { return monitor->statusInfo().connected(); }},
        world->driveCreator(), world->driveReauthenticator());
    auto pages = ScenarioSettingsPages::make(*scenario, {monitor, CloudConfigurationUpdatesNotifierMock::create(*scenario), nullptr,
                                                         std::make_shared<DialogAlertDisplay>(), {}, world, {}},
                                             {sessions, nullptr});
    std::unique_ptr<SettingsWindow> settings(pages->makeSettingsWindow(nullptr));
    settings->resize(455, 576);
    settings->show();
    DrivesViewController* drivesPage = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (auto* widget : settings->findChildren<QWidget*>())
            if (auto* page = dynamic_cast<DrivesViewController*>(widget); page && !page->items().empty())
                drivesPage = page;
        return drivesPage != nullptr;
    }));
    auto* addDrive = shownChild<QAbstractButton>(*drivesPage, "GenericView-ActionButton");
    ASSERT_TRUE(addDrive) << "no add-drive button";
    addDrive->click();
    ASSERT_TRUE(processEventsUntil([] { return shownLoginWindow() != nullptr; })) << "no login window";
    EXPECT_TRUE(sessions->hasRunningSessions());
    // A second add while the window shows opens no other window.
    sessions->startNewDriveLoginSession();
    EXPECT_EQ(sessions->sessionCount(), 1u);

    QWidget& login = *shownLoginWindow();
    QLineEdit* username = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (username = shownChild<QLineEdit>(login, "UsernameView-UsernameTextField")); }));
    QTest::keyClicks(username, "ann@example.com");
    writeScreenshot(login, "username");
    auto* continueUsername = shownChild<QAbstractButton>(login, "UsernameView-ContinueButton");
    ASSERT_TRUE(continueUsername && continueUsername->isEnabled());
    continueUsername->click();

    QLineEdit* password = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (password = shownChild<QLineEdit>(login, "PasswordView-PasswordTextField")); }))
        << "the scenario's domain of the user name was not found";
    // The user-name page slides out before the picture.
    ASSERT_TRUE(processEventsUntil([&] { return !shownChild<QLineEdit>(login, "UsernameView-UsernameTextField"); }));
    QTest::keyClicks(password, "pw-example");
    writeScreenshot(login, "password");
    auto* continuePassword = shownChild<QAbstractButton>(login, "PasswordView-ContinueButton");
    ASSERT_TRUE(continuePassword && continuePassword->isEnabled());
    continuePassword->click();

    // The drive is listed at once, unmounted, and mounted after the delay.
    ASSERT_TRUE(processEventsUntil([&] { return listed(world).size() == 2; }));
    auto added = listed(world).back();
    ASSERT_TRUE(added.drive);
    EXPECT_EQ(added.drive->driveName, "Domain 0");
    EXPECT_EQ(added.drive->domainURLString, "acme.example.com");
    EXPECT_EQ(added.drive->username, "ann@example.com");
    EXPECT_EQ(added.drive->mountPoint, "some-mount-point");
    ASSERT_TRUE(processEventsUntil([&] { return listed(world).back().mounted; }, 5s));
    ASSERT_TRUE(processEventsUntil([&] { return drivesPage->items().size() == 2; })) << "the Drives page did not list the new drive";
    ASSERT_TRUE(processEventsUntil([&] { return shownChild<QWidget>(login, "DriveConnectedView-OpenFolderButton") != nullptr; }))
        << "the login window does not show the connected drive";
    ASSERT_TRUE(processEventsUntil([&] { return !shownChild<QLineEdit>(login, "PasswordView-PasswordTextField"); }));
    writeScreenshot(login, "connected");

    login.close();
    ASSERT_TRUE(processEventsUntil([&] { return !sessions->hasRunningSessions(); })) << "the closed window's session still runs";
}
