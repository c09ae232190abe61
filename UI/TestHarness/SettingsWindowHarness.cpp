/*
 * Builds settings windows that run on mocks. makeWindows goes through a fixed table, picks the
 * rows whose name stands in the comma-separated list, and has makeWindow wire a new flow
 * controller to mocks fed from the scenario. Each window is then named, turned to its page, placed
 * and shown. Ownership passes to the caller, so the windows last only as long as the returned
 * vector's pointers.
 */
#include "UI/TestHarness/SettingsWindowHarness.h"

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/LogLevelUpdaterMock.h"
#include "Components/UIKit/TestHarness/PreferencesUpdaterMock.h"
#include "Components/UIKit/TestHarness/SupportMessageSenderMock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/HelpViewController.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/SettingsWindow.h"

namespace {

bool requested(const std::string& list, const std::string& name)
{
    // Whole names only: "help" must not match inside another name.
    std::size_t start = 0;
    // In "preferences,help" the pieces start at 0 and 12; after the last one start becomes 17,
    // past the size of 16, which ends the loop. Spaces are not trimmed, so "preferences, help"
    // does not ask for the help page.
    while (start <= list.size()) {
        auto end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, name) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::unique_ptr<SettingsWindow> makeWindow(const Scenario& scenario, std::function<bool()> hasAccounts)
{
    // One mock is passed in both places of PreferencesDependencies, so both work on the same
    // object. Each call makes new mocks, so no two windows share one.
    auto preferences = std::make_shared<PreferencesUpdaterMock>(scenario);
    // The values are matched by position and must stay in the order of the members. The opener's
    // function reports success without opening anything.
    PreferencesTabBarFlowController::Dependencies dependencies{PreferencesDependencies(preferences, preferences),
                                              nullptr,
                                              {},
                                              {},
                                              std::make_shared<OVURLOpener>([](const std::string&) { return true; }, DispatchQueue::global()),
                                              hasAccounts ? std::move(hasAccounts) : [] { return true; },
                                              std::make_shared<LogLevelUpdaterMock>(scenario),
                                              std::make_shared<SupportMessageSenderMock>(scenario.helpScenario()),
                                              [] { return true; },
                                              HelpAddresses{}};
    return std::make_unique<SettingsWindow>(std::make_shared<PreferencesTabBarFlowController>(std::move(dependencies)));
}

}  // namespace

std::vector<std::unique_ptr<SettingsWindow>> SettingsWindowHarness::makeWindows(const std::string& list, const Scenario& scenario,
                                                                                std::function<bool()> hasAccounts)
{
    struct Wanted {
        const char* name;
        const char* identifier;
        PreferencesTabBarFlowController::Page page;
        bool withForm;
    };
    using Page = PreferencesTabBarFlowController::Page;
    // The last two rows show the same page and differ only in withForm. The windows come out in
    // this order, not the list's, and a name listed twice still gives one window.
    const Wanted wanted[] = {{"preferences", "PreferencesWindow-Preferences", Page::preferences, false},
                             {"help", "PreferencesWindow-Help", Page::help, false},
                             {"contactSupport", "PreferencesWindow-ContactSupport", Page::help, true}};
    std::vector<std::unique_ptr<SettingsWindow>> windows;
    int offset = 0;
    for (const auto& entry : wanted) {
        if (!requested(list, entry.name))
            continue;
        // hasAccounts is copied here, not moved, because later rows need it too.
        auto window = makeWindow(scenario, hasAccounts);
        AccessibilityIdentifier::set(*window, entry.identifier);
        window->setWindowTitle(entry.identifier);
        window->flow().showPage(entry.page);
        // Cascades the windows: 480,40, then 520,50, then 560,60. A row that is not requested
        // leaves no gap.
        window->move(480 + offset, 40 + offset / 4);
        offset += 40;
        window->show();
        if (entry.withForm)
            window->flow().helpFlow().presentContactSupport();
        windows.push_back(std::move(window));
    }
    return windows;
}
