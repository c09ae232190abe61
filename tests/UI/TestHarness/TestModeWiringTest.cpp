// What the scenario alone decides in the test harness's windows (offscreen): the run's one onboarding-tips
// store behind the drives page's tip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Settings/Drives/DrivesSettingsTestWindows.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "OrvaneHarnessWalksTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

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

nlohmann::json drive(const std::string& name, const std::string& uuid, bool mounted)
{
    return {{"driveName", name},          {"driveUUID", uuid},          {"mountPoint", "/home/ann/Orvane/" + name},
            {"offlinePath", "some/path"}, {"deviceID", "DEV-" + uuid},  {"mountStatus", mounted},
            {"cloudStartPath", ""},       {"username", "ann.lee"},      {"domainURLString", "acme.orvane.com"},
            {"actualDomainURLString", "acme.orvane.com"}};
}

const nlohmann::json& twoDrives()
{
    static const nlohmann::json scenario = {{"drives", {drive("Work", "UUID-1", true), drive("Studio", "UUID-2", true)}},
                                            {"pendingDrives", nlohmann::json::array()},
                                            {"unsyncedFiles", 0},
                                            {"shouldForceEject", false},
                                            {"hosts", {{"UUID-2", {"nas.studio.local"}}}}};
    return scenario;
}

void pump(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        MainQueue::drain();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QWidget* shownTopLevel(const char* identifier)
{
    for (auto* window : QApplication::topLevelWidgets())
        if (window->objectName() == identifier && window->isVisible())
            return window;
    return nullptr;
}

QWidget* waitForTip()
{
    for (int turn = 0; turn < 50 && !shownTopLevel(OnboardingTipViewController::kPopoverIdentifier); ++turn)
        pump(1);
    return shownTopLevel(OnboardingTipViewController::kPopoverIdentifier);
}

}  // namespace

TEST(TestModeTips, TheScenariosTipShowsOnTheDrivesPageAndItsAnswerStaysInTheRunsStore)
{
    application();
    auto scenario = scenarioWith(
        {{"drivesScenario", twoDrives()}, {"onboardingTipScenario", {{"enabledTips", {"openDriveConfigurationCollaborationTip"}}}}});
    auto tips = OnboardingScenarios::makeTipsStorage(*scenario);
    {
        DrivesSettingsTestWindows windows(scenario->subScenario("drivesScenario"), scenario->subScenario("offlineFoldersScenario"),
                                          std::make_shared<DialogAlertDisplay>(), true, tips);
        windows.show(DrivesSettingsTestWindows::Page::drives);
        auto* popover = waitForTip();
        ASSERT_TRUE(popover) << "the scenario's tip did not show";
        EXPECT_EQ(popover->findChild<QLabel*>("OnboardingTip-Title")->text().toStdString(), "Change co-editing defaults in Configuration");
        popover->findChild<QPushButton*>("OnboardingTip-DismissButton")->click();
        pump(5);
        EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
    }
    // "Got it" settles this tip and the tab bar's in the one store the run's other windows ask.
    EXPECT_EQ(tips->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(tips->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);

    // Another drives page of the same run offers it no more.
    DrivesSettingsTestWindows again(scenario->subScenario("drivesScenario"), scenario->subScenario("offlineFoldersScenario"),
                                    std::make_shared<DialogAlertDisplay>(), true, tips);
    again.show(DrivesSettingsTestWindows::Page::drives);
    pump(20);
    EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
}

TEST(TestModeTips, AScenarioWithoutTipsShowsNoneWhateverTheTipsOwnDefault)
{
    application();
    auto scenario = scenarioWith({{"drivesScenario", twoDrives()}});
    DrivesSettingsTestWindows windows(scenario->subScenario("drivesScenario"), scenario->subScenario("offlineFoldersScenario"),
                                      std::make_shared<DialogAlertDisplay>(), true, OnboardingScenarios::makeTipsStorage(*scenario));
    windows.show(DrivesSettingsTestWindows::Page::drives);
    pump(20);
    EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
}
