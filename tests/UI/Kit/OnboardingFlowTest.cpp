// The onboarding page groups' records and flow without a display: when the presenting manager finds a
// group due and what a closing window changes, the records as the user's defaults keep them, and the flow
// controller over a stand-in window (the close handler, the window's outcome, learn more, the
// don't-show-again action).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/Onboarding/InMemoryOnboardingPagesStorage.h"
#include "Components/UIKit/Onboarding/OnboardingFlowController.h"
#include "Components/UIKit/Onboarding/OnboardingPagePresentingManager.h"
#include "Components/UIKit/Onboarding/UserDefaultsOnboardingPagesStorage.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
using G = OnboardingPageGroupId;
using SystemClock = std::chrono::system_clock;

// A fixed whole-second instant, so every offset in the cases below is exact and the boundary cases
// do not depend on when the test runs.
const SystemClock::time_point kNow = SystemClock::time_point(PropertyList::kReferenceDate) + 800000000s;

// Builds a new object on each call, so no two cases share a record. The version is the same
// throughout because the due and closing rules tested with these records are not expected to look
// at it.
std::shared_ptr<OnboardingSettings> record(bool enabled, SystemClock::time_point made, std::int64_t attempts)
{
    return std::make_shared<OnboardingSettings>(OnboardingSettings{enabled, made, attempts, "3.1"});
}

// A suite of the user's defaults in a folder of its own.
class DefaultsSuite {
public:
    // The initialiser reads folder.path(), so folder has to stay declared before defaults: members
    // are built in declaration order. The same order destroys defaults first, while its folder
    // object still exists.
    DefaultsSuite() : defaults(*UserDefaults::create("onboarding", folder.path())) {}
    TemporaryFolder folder;
    std::shared_ptr<UserDefaults> defaults;
};

TEST(OnboardingPagePresentingManager, DueRulesFollowTheGroupTheRecordAndTheInterval)
{
    // Each row describes one call of shouldPresent. attemptsAfter is the count read back from
    // storage afterwards, which tells a prompt that was counted from one that was merely allowed.
    struct Case {
        const char* name;
        G group;
        std::shared_ptr<OnboardingSettings> stored;  // null: nothing stored
        bool due;
        std::int64_t attemptsAfter;
    };
    // With an interval of 86400 seconds the bound is inclusive: 86400 elapsed is due, 86399 is
    // not. A date in the future counts by its distance, so 48 hours ahead is due and 1 hour ahead
    // is not. The interval is not applied to a tutorial with 0 attempts, which is due after 10
    // hours. The what's new group ignores interval and count: dated this very moment with 5
    // attempts it is due, and the count stays 5.
    const Case cases[] = {
        {"tutorial, nothing stored", G::collaborationTutorial, nullptr, true, 1},
        {"tutorial, first prompt", G::collaborationTutorial, record(true, kNow - 10h, 0), true, 1},
        {"tutorial, disabled", G::collaborationTutorial, record(false, kNow - 100h, 0), false, 0},
        {"tutorial, prompted 3 hours ago", G::collaborationTutorial, record(true, kNow - 3h, 1), false, 1},
        {"tutorial, prompted exactly a day ago", G::collaborationTutorial, record(true, kNow - 86400s, 1), true, 2},
        {"tutorial, a second short of a day", G::collaborationTutorial, record(true, kNow - 86399s, 1), false, 1},
        {"tutorial, dated two days ahead", G::collaborationTutorial, record(true, kNow + 48h, 1), true, 2},
        {"tutorial, dated an hour ahead", G::collaborationTutorial, record(true, kNow + 1h, 1), false, 1},
        {"what's new, enabled, many attempts", G::collaboration, record(true, kNow, 5), true, 5},
        {"what's new, disabled", G::collaboration, record(false, kNow - 100h, 0), false, 0},
        {"what's new, nothing stored", G::collaboration, nullptr, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultsSuite suite;
        auto storage = std::make_shared<UserDefaultsOnboardingPagesStorage>(suite.defaults);
        // A null record leaves the key absent, so the storage has to come up with a record itself.
        if (c.stored)
            storage->set(c.stored, c.group);
        // The clock is passed in and always answers kNow, the instant the stored dates are
        // measured from.
        OnboardingPagePresentingManager manager(c.group, storage, 86400, [] { return kNow; });
        EXPECT_EQ(manager.shouldPresent(), c.due);
        // Read before the key is checked below, so that check also covers this read: for what's
        // new with nothing stored, neither shouldPresent nor settingsFor may leave a value behind.
        auto after = storage->settingsFor(c.group);
        EXPECT_EQ(after->attempts, c.attemptsAfter);
        // The date passes through a floating-point number of seconds on its way to storage and
        // back, so the difference is rounded to milliseconds instead of being compared tick by
        // tick.
        if (c.stored)
            EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(after->lastPromptDate - c.stored->lastPromptDate), 0ms)
                << "a prompt does not move the record's date";
        else
            EXPECT_EQ(suite.defaults->dataForKey(toString(c.group)).has_value(), c.group == G::collaborationTutorial)
                << "only a counted prompt stores a record";
    }
}

// Uses one manager over a clock that moves, where the case table builds a new manager per row.
// This shows that the count is carried from one call to the next through the storage.
TEST(OnboardingPagePresentingManager, TheTutorialIsOfferedAgainOnceTheIntervalHasPassedSinceItsFirstPrompt)
{
    auto storage = std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{G::collaborationTutorial}, "3.1");
    auto now = SystemClock::now();
    // The lambda captures now by reference, so each later change of now is what the manager sees
    // on its next call.
    OnboardingPagePresentingManager manager(G::collaborationTutorial, storage, 60, [&] { return now; });
    EXPECT_TRUE(manager.shouldPresent());
    // The steps put the clock at 59 and then 61 seconds, either side of the 60 second interval.
    // The refused call in between adds no attempt, hence a count of 2 after three calls.
    now += 59s;
    EXPECT_FALSE(manager.shouldPresent());
    now += 2s;
    EXPECT_TRUE(manager.shouldPresent());
    EXPECT_EQ(storage->settingsFor(G::collaborationTutorial)->attempts, 2);
    // Comparisons of order with NaN are false, so even 100 hours do not reach the interval. The
    // record already has 2 attempts here; with 0 the interval would not be consulted and the
    // tutorial would be due.
    EXPECT_FALSE(OnboardingPagePresentingManager(G::collaborationTutorial, storage, std::nan(""), [&] { return now + 100h; }).shouldPresent())
        << "an interval that cannot be compared is never reached";
    EXPECT_FALSE(OnboardingPagePresentingManager(G::collaboration, storage, 60).shouldPresent())
        << "a group the harness's store does not list is not offered";
}

// Checks didClose on its own, with the record put in place by hand. The attempts in each row
// therefore already include the prompt whose window is closing.
TEST(OnboardingPagePresentingManager, ClosingTheWindowDisablesAsTheGroupAndThePageSay)
{
    struct Case {
        G group;
        std::int64_t attempts;
        bool dontShowAgain;
        bool onLastPage;
        bool enabledAfter;
    };
    // What's new is switched off by a close whatever the other values are. For the tutorial the
    // page decides which value matters: on the last page the checkbox does, so 2 attempts with the
    // box off stay enabled; before the last page the count does, so 1 attempt stays enabled even
    // with the box on, while 2 or 3 switch it off.
    const Case cases[] = {
        {G::collaboration, 0, false, false, false},
        {G::collaboration, 3, true, true, false},
        {G::collaborationTutorial, 1, true, true, false},
        {G::collaborationTutorial, 1, false, true, true},
        {G::collaborationTutorial, 2, false, true, true},
        {G::collaborationTutorial, 1, false, false, true},
        {G::collaborationTutorial, 1, true, false, true},
        {G::collaborationTutorial, 2, false, false, false},
        {G::collaborationTutorial, 3, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << toString(c.group) << " attempts " << c.attempts << " checkbox " << c.dontShowAgain
                                        << " last page " << c.onLastPage);
        auto storage = std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{c.group}, "");
        storage->set(record(true, kNow, c.attempts), c.group);
        // The manager is a temporary, so the outcome has to be in the storage once didClose
        // returns; the checks below ask the storage again.
        OnboardingPagePresentingManager(c.group, storage, 86400).didClose(c.dontShowAgain, c.onLastPage);
        EXPECT_EQ(storage->settingsFor(c.group)->enabled, c.enabledAfter);
        // Closing may change the enabled flag but not the count, which belongs to shouldPresent.
        EXPECT_EQ(storage->settingsFor(c.group)->attempts, c.attempts);
    }
}

// Fixes the stored format as well as the round trip: renaming a JSON field or a key would make
// records already in a user's defaults unreadable.
TEST(UserDefaultsOnboardingPagesStorage, KeepsEachGroupsRecordAsJSONDataUnderItsName)
{
    DefaultsSuite suite;
    UserDefaultsOnboardingPagesStorage storage(suite.defaults);
    // A quarter of a second has an exact binary form, so the stored 700000000.25 can be compared
    // directly, and a date cut to whole seconds would be noticed.
    const auto made = SystemClock::time_point(PropertyList::kReferenceDate) + 700000000s + 250ms;
    storage.set(std::make_shared<OnboardingSettings>(OnboardingSettings{false, made, 2, "3.1"}), G::collaborationTutorial);

    auto bytes = suite.defaults->dataForKey("collaborationTutorial");
    // Stops the test here if nothing was stored, because the next line dereferences bytes.
    ASSERT_TRUE(bytes);
    auto json = nlohmann::json::parse(std::string(bytes->begin(), bytes->end()));
    // The four fields are checked by name below; the size catches an additional one.
    EXPECT_EQ(json.size(), 4u);
    EXPECT_EQ(json["enabled"], false);
    EXPECT_DOUBLE_EQ(json["lastPromptDate"].get<double>(), 700000000.25);
    EXPECT_EQ(json["attempts"], 2);
    EXPECT_EQ(json["appVersion"], "3.1");
    EXPECT_FALSE(suite.defaults->dataForKey("collaboration")) << "the other group's key is untouched";

    // Read back from the file by another store: a new object each time.
    auto reopened = *UserDefaults::create("onboarding", suite.folder.path());
    // There is no explicit flush between set and this second UserDefaults on the same folder, so
    // the record must already have reached the file.
    UserDefaultsOnboardingPagesStorage other(reopened);
    auto first = other.settingsFor(G::collaborationTutorial);
    EXPECT_FALSE(first->enabled);
    EXPECT_EQ(first->attempts, 2);
    EXPECT_EQ(first->appVersion, "3.1");
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(first->lastPromptDate - made), 0ms);
    // Compares the pointers, not the contents. first keeps its object alive, so the second read
    // cannot reuse that address by chance, and changing a record one caller holds does not change
    // what another reads.
    EXPECT_NE(first, other.settingsFor(G::collaborationTutorial));
}

TEST(UserDefaultsOnboardingPagesStorage, WhatDoesNotDecodeReadsAsAFreshRecordAndIsNotStored)
{
    // Each entry fails for its own reason: broken JSON, a missing appVersion, text for a boolean,
    // a fractional count, a date too large for a time_point, an array in place of an object, then
    // a string and a dictionary where data is expected. Where enabled is readable it says false,
    // so the true expected below cannot come from a record decoded in part.
    const nlohmann::json unreadable[] = {
        PropertyList::makeData(std::string_view("{not json")),
        PropertyList::makeData(std::string_view(R"({"enabled": false, "lastPromptDate": 1.5, "attempts": 1})")),
        PropertyList::makeData(std::string_view(R"({"enabled": "no", "lastPromptDate": 1.5, "attempts": 1, "appVersion": ""})")),
        PropertyList::makeData(std::string_view(R"({"enabled": false, "lastPromptDate": 1.5, "attempts": 1.5, "appVersion": ""})")),
        PropertyList::makeData(std::string_view(R"({"enabled": false, "lastPromptDate": 1e300, "attempts": 1, "appVersion": ""})")),
        PropertyList::makeData(std::string_view(R"([false, 1.5, 1, ""])")),
        // Not a data value at all.
        nlohmann::json(R"({"enabled": false, "lastPromptDate": 1.5, "attempts": 1, "appVersion": ""})"),
        nlohmann::json{{"enabled", false}},
    };
    for (const auto& value : unreadable) {
        SCOPED_TRACE(value.dump());
        DefaultsSuite suite;
        ASSERT_TRUE(suite.defaults->setObject("collaboration", value));
        UserDefaultsOnboardingPagesStorage storage(suite.defaults);
        // Taken before the read, so the fresh record's date has to be the time of reading and
        // cannot be the 1.5 seconds held in the stored values.
        const auto before = SystemClock::now();
        auto settings = storage.settingsFor(G::collaboration);
        EXPECT_TRUE(settings->enabled);
        EXPECT_EQ(settings->attempts, 0);
        EXPECT_EQ(settings->appVersion, "");
        EXPECT_GE(settings->lastPromptDate, before);
        // Compares the raw object, so replacing the unreadable value with an encoded fresh record
        // would fail here.
        EXPECT_EQ(suite.defaults->objectForKey("collaboration"), value) << "reading stores nothing";
    }
}

// The bytes ff fe are not valid UTF-8, which the JSON library refuses to write out. Encoding
// therefore has to succeed before the key is touched; otherwise the failed set would lose the
// earlier record.
TEST(UserDefaultsOnboardingPagesStorage, ARecordThatCannotBeEncodedLeavesTheStoredOne)
{
    DefaultsSuite suite;
    UserDefaultsOnboardingPagesStorage storage(suite.defaults);
    storage.set(record(false, kNow, 1), G::collaboration);
    storage.set(std::make_shared<OnboardingSettings>(OnboardingSettings{true, kNow, 4, "\xff\xfe"}), G::collaboration);
    auto settings = storage.settingsFor(G::collaboration);
    // The two records differ in both the flag and the count, so these checks tell the kept record
    // (false, 1) from the refused one (true, 4) and from a fresh one (true, 0).
    EXPECT_FALSE(settings->enabled);
    EXPECT_EQ(settings->attempts, 1);
}

// A window that only records; closing it reports as the Qt window does.
class StandInWindows final : public OnboardingPageWindows {
public:
    // Holds a plain pointer to its maker, so the StandInWindows must still exist when show is
    // called.
    struct Window final : OnboardingPageWindow {
        StandInWindows* owner;
        std::function<void()> willClose;
        void show() override { ++owner->shown; }
        // Runs the handler synchronously, so a test can check the outcome right after the page
        // action that closed the window.
        void close() override { willClose(); }
    };

    // Keeps the model so that tests can press its buttons, and keeps a second copy of the handler.
    // The copy outlives the window, which lets a test report a close again after the window is
    // gone. With several windows it belongs to the latest.
    std::unique_ptr<OnboardingPageWindow> makeWindow(std::shared_ptr<OnboardingPagesModel> model, std::function<void()> willClose) override
    {
        models.push_back(model);
        auto window = std::make_unique<Window>();
        window->owner = this;
        window->willClose = willClose;
        closeFromOutside = willClose;
        return window;
    }
    // Answers from a plain flag, so a test can let the application end between showing a window
    // and closing it.
    bool isApplicationRunning() const override { return running; }

    int shown = 0;
    bool running = true;
    std::vector<std::shared_ptr<OnboardingPagesModel>> models;
    std::function<void()> closeFromOutside;  // the window's own close button
};

class OnboardingFlow : public testing::Test {
protected:
    // Reads the fixture's windows and storage at the time of the call, so a test may replace them
    // or put a record in place first. The close handler captures the fixture and counts its calls.
    std::shared_ptr<OnboardingFlowController> start(G group)
    {
        OnboardingFlowController::Parts parts;
        parts.windows = windows;
        parts.urlOpener = opener;
        parts.learnMoreAddress = "https://help.example.com/hc/en-us/articles/360053677912";
        parts.appVersion = "3.1";
        parts.timeIntervalForNextPrompt = 86400;
        return OnboardingFlowController::create(parts, group, storage, [this] { ++closes; });
    }

    std::shared_ptr<StandInWindows> windows = std::make_shared<StandInWindows>();
    std::shared_ptr<InMemoryOnboardingPagesStorage> storage =
        std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{G::collaboration, G::collaborationTutorial}, "3.1");
    // Guards opened, which the opener's callback fills from its own serial queue while the test's
    // thread reads it. Both are declared before opener, so they are destroyed after it.
    std::mutex openedMutex;
    std::vector<std::string> opened;
    std::shared_ptr<OVURLOpener> opener = std::make_shared<OVURLOpener>(
        [this](const std::string& url) {
            std::lock_guard lock(openedMutex);
            opened.push_back(url);
            return true;
        },
        DispatchQueue::createSerial("OnboardingFlowTest.opener"));
    int closes = 0;
};

// Only the windows part is filled in: with the group switched off no window is made, so the opener
// and the address are not needed.
TEST_F(OnboardingFlow, AGroupThatIsNotDueRunsTheCloseHandlerBeforeCreateReturns)
{
    storage->set(record(false, kNow, 0), G::collaborationTutorial);
    // Starts at -1 so that a handler that did not run can be told from one that ran too early (0)
    // or after the assignment (1).
    int closesSeenInside = -1;
    OnboardingFlowController::Parts parts;
    parts.windows = windows;
    std::shared_ptr<OnboardingFlowController> flow;
    // flow is captured by reference and is assigned only when create returns. Owners must
    // therefore not rely on holding the flow when their close handler runs.
    flow = OnboardingFlowController::create(parts, G::collaborationTutorial, storage, [&] {
        ++closes;
        closesSeenInside = flow ? 1 : 0;
    });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closesSeenInside, 0) << "the handler ran inside create, before the caller held the flow";
    EXPECT_EQ(windows->shown, 0);
    EXPECT_TRUE(windows->models.empty());
    EXPECT_FALSE(flow->isShowing());
    EXPECT_EQ(storage->settingsFor(G::collaborationTutorial)->attempts, 0) << "nothing counted";
}

// Walks one tutorial from the first prompt to its end. The count is 1 throughout, so it is the
// checkbox that switches the record off and not the rule for repeated prompts.
TEST_F(OnboardingFlow, TheTutorialsLastPageWithTheCheckboxOnClosesOnceAndEndsTheTutorial)
{
    auto flow = start(G::collaborationTutorial);
    ASSERT_EQ(windows->shown, 1);
    ASSERT_EQ(windows->models.size(), 1u);
    auto& pages = *windows->models.front();
    EXPECT_EQ(pages.group(), G::collaborationTutorial);
    EXPECT_EQ(pages.pages().size(), 4u);
    EXPECT_EQ(storage->settingsFor(G::collaborationTutorial)->attempts, 1);
    EXPECT_EQ(closes, 0);
    // Three steps go from page 0 to page 3, the last of four, where the next step closes the
    // window.
    for (int page = 0; page < 3; ++page)
        pages.next(false);
    pages.checkboxToggled(true);
    EXPECT_FALSE(storage->settingsFor(G::collaborationTutorial)->enabled) << "the checkbox switches it off at once";
    pages.next(true);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(storage->settingsFor(G::collaborationTutorial)->enabled);
    EXPECT_FALSE(flow->isShowing());
    // Reports the same window's close a second time; the flow must not run the owner's handler
    // again.
    windows->closeFromOutside();
    EXPECT_EQ(closes, 1) << "a window closes once";
}

// Runs the closing rules through the whole flow, so the count that decides is the one after start
// has added the current prompt.
TEST_F(OnboardingFlow, HowTheWindowClosesDecidesTheRecord)
{
    struct Case {
        const char* name;
        G group;
        std::int64_t attemptsBefore;
        std::function<void(OnboardingPagesModel&, StandInWindows&)> close;
        bool enabledAfter;
    };
    // For the tutorial closed on its first page, 0 attempts before become 1 and it stays enabled,
    // while 1 becomes 2 and it is switched off. Skipping switches it off already at 1. Finishing
    // with the box off keeps it enabled even at 2; its four steps are three page changes and the
    // one that closes.
    const Case cases[] = {
        {"what's new, close button on the first page", G::collaboration, 0, [](auto&, auto& w) { w.closeFromOutside(); }, false},
        {"tutorial, close button on the first page, first prompt", G::collaborationTutorial, 0,
         [](auto&, auto& w) { w.closeFromOutside(); }, true},
        {"tutorial, close button on the first page, second prompt", G::collaborationTutorial, 1,
         [](auto&, auto& w) { w.closeFromOutside(); }, false},
        {"tutorial, skipped on the first page", G::collaborationTutorial, 0, [](auto& p, auto&) { p.back(); }, false},
        {"tutorial, done on the last page with the checkbox off", G::collaborationTutorial, 1,
         [](auto& p, auto&) {
             for (int page = 0; page < 4; ++page)
                 p.next(false);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows, storage and the close count are renewed for each row, since start uses the
        // fixture's members and a record left by one row would decide the next.
        windows = std::make_shared<StandInWindows>();
        storage = std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{c.group}, "3.1");
        // A second prompt: the first was more than a day ago.
        storage->set(record(true, SystemClock::now() - 25h, c.attemptsBefore), c.group);
        closes = 0;
        auto flow = start(c.group);
        ASSERT_EQ(windows->shown, 1);
        c.close(*windows->models.front(), *windows);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(storage->settingsFor(c.group)->enabled, c.enabledAfter);
    }
}

// Closing what's new normally switches it off, so an enabled record here shows that the close was
// ignored and not merely left unreported.
TEST_F(OnboardingFlow, AWindowClosingWhileTheApplicationEndsChangesNothing)
{
    auto flow = start(G::collaboration);
    ASSERT_EQ(windows->shown, 1);
    // Changed after start, because the flow has to ask at the time of closing and not remember the
    // answer from when the window was shown.
    windows->running = false;
    windows->closeFromOutside();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(storage->settingsFor(G::collaboration)->enabled);
}

TEST_F(OnboardingFlow, LearnMoreOpensTheHelpCentreArticleAndTheWhatsNewTitleNamesTheVersion)
{
    auto flow = start(G::collaboration);
    ASSERT_EQ(windows->models.size(), 1u);
    auto& pages = *windows->models.front();
    EXPECT_NE(pages.windowTitle().find(" 3.1 - "), std::string::npos) << pages.windowTitle();
    pages.learnMore();
    // The opener works on another queue, so the test polls with a limit. If nothing arrives within
    // 5 seconds the final comparison fails on an empty list and the test does not hang.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Takes the lock only for the count, so the opener can add its address while the loop sleeps.
    auto count = [&] {
        std::lock_guard lock(openedMutex);
        return opened.size();
    };
    while (count() == 0 && std::chrono::steady_clock::now() < deadline) {
        // Runs work waiting for the main queue on this thread, since no event loop does so during
        // the test.
        MainQueue::drain();
        std::this_thread::sleep_for(10ms);
    }
    std::lock_guard lock(openedMutex);
    EXPECT_EQ(opened, std::vector<std::string>{"https://help.example.com/hc/en-us/articles/360053677912"});
}

TEST_F(OnboardingFlow, LearnMoreWithAnAddressThatCannotBeOpenedOpensNothing)
{
    OnboardingFlowController::Parts parts;
    parts.windows = windows;
    parts.urlOpener = opener;
    // Plain words with a space and no scheme, which must be turned down before the opener's
    // callback is reached.
    parts.learnMoreAddress = "help centre";
    // The null close handler is acceptable for this flow because its window is shown and not
    // closed during the test.
    auto flow = OnboardingFlowController::create(parts, G::collaboration, storage, nullptr);
    ASSERT_EQ(windows->models.size(), 1u);
    windows->models.front()->learnMore();
    // There is no event to wait for when nothing should happen, so the test gives the opener's
    // queue a short time in which a wrong call would show up.
    std::this_thread::sleep_for(50ms);
    MainQueue::drain();
    std::lock_guard lock(openedMutex);
    EXPECT_TRUE(opened.empty());
}

}  // namespace
