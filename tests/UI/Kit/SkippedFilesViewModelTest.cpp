// The skipped-files screen's model without a display: the section headers' rule, the context menu of
// files and folders, the retry refused offline or with sync off, the move to the desktop of one entry or
// all (and its outcome alerts), open and reveal refused offline and run off the main queue, the help
// articles, and the harness's mock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <tuple>

#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/SkippedFilesProviderMock.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;
using Entries = std::vector<SkippedFilesEntry>;

namespace {

SkippedFilesEntry entry(std::string path, int reason = 3, std::chrono::seconds at = 100s)
{
    SkippedFilesEntry made;
    made.reason = reason;
    made.path = std::move(path);
    made.timestamp = std::chrono::system_clock::time_point(at);
    made.driveId = "drive-1";
    made.driveName = "Demo";
    return made;
}

class FakeServices final : public SkippedFilesManager, public UploadingFilesMigrator, public SkippedFilesFileSystemInteractor {
public:
    void markOpened(const Entries& entries) override { record(opened, entries); }
    void markViewed(const Entries& entries) override { record(viewed, entries); }
    void retryUploads(const Entries& entries) override { record(retried, entries); }
    void migrateSkippedFiles(const Entries& entries, std::function<void(std::optional<Failures>)> completion) override
    {
        record(migrated, entries);
        auto failures = failMigration ? std::optional<Failures>(Failures{{"drive-1", {{entries.front().path, "refused"}}}}) : std::nullopt;
        std::thread([completion, failures] { completion(failures); }).detach();  // the engine answers elsewhere
    }
    bool openFile(const std::string& path, const std::string&) override { return interact("open " + path); }
    bool showInFinder(const std::string& path, const std::string&) override { return interact("show " + path); }

    std::mutex mutex;
    std::vector<Entries> opened, viewed, retried, migrated;
    std::vector<std::string> interactions;
    std::atomic<bool> interactedOnMain{false};
    bool failMigration = false;
    bool interactorSucceeds = true;

private:
    void record(std::vector<Entries>& list, const Entries& entries)
    {
        std::lock_guard lock(mutex);
        list.push_back(entries);
    }
    bool interact(std::string what)
    {
        interactedOnMain = interactedOnMain || MainQueue::isMainThread();
        std::lock_guard lock(mutex);
        interactions.push_back(std::move(what));
        return interactorSucceeds;
    }
};

struct Harness {
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::vector<std::pair<std::string, SkippedFilesViewModel::AlertKind>> alerts;
    std::vector<std::string> urls;
    std::optional<std::function<void(SkippedFilesViewModel::ConfirmationOutcome)>> pendingConfirmation;
    std::optional<SkippedFilesViewModel::Confirmation> confirmation;
    int closes = 0;
    int dismissals = 0;
    bool online = true;
    bool interfaceEnabled = true;
    bool syncEnabled = true;
    bool uiTests = false;

    std::shared_ptr<SkippedFilesViewModel> make()
    {
        SkippedFilesViewModel::Collaborators collaborators;
        collaborators.skippedFilesManager = services;
        collaborators.uploadingFilesMigrator = services;
        collaborators.fileSystemInteractor = services;
        collaborators.hasInternetConnection = [this] { return online; };
        collaborators.isInterfaceEnabled = [this] { return interfaceEnabled; };
        collaborators.isSyncEnabled = [this] { return syncEnabled; };
        collaborators.helpCentreBase = "https://help.example";
        collaborators.isRunningUITests = uiTests;
        SkippedFilesViewModel::Flow flow;
        flow.showAlert = [this](const std::string& text, SkippedFilesViewModel::AlertKind kind) { alerts.emplace_back(text, kind); };
        flow.showConfirmation = [this](const SkippedFilesViewModel::Confirmation& shown, auto action) {
            confirmation = shown;
            pendingConfirmation = std::move(action);
        };
        flow.openURL = [this](const std::string& url, std::function<void()> completion) {
            urls.push_back(url);
            completion();
        };
        flow.close = [this] { ++closes; };
        flow.dismiss = [this] { ++dismissals; };
        return SkippedFilesViewModel::create(std::move(collaborators), std::move(flow));
    }
};

}  // namespace

namespace {

// The screen's flow as the model sees it: what it was asked to show, hide and close.
class RecordingSkippedFilesFlow final : public SkippedFilesFlowControllerProtocol {
public:
    void showReasonTooltip(const SkippedFilesEntry& entry, Point point) override { shown.emplace_back(entry.reason, point.x, point.y); }
    void hideTooltip() override { ++hides; }
    void close() override { ++closes; }
    std::vector<std::tuple<int, int, int>> shown;
    int hides = 0;
    int closes = 0;
};

}  // namespace

// With a flow delegate the model hands it the reason tooltip (the entry and the point) and the closes of
// the screen after an opened article, in place of the flow's plain close; without one nothing is shown.
TEST(SkippedFilesViewModel, TheFlowDelegateShowsAndHidesTheReasonTooltipAndClosesTheScreen)
{
    Harness harness;
    auto flow = std::make_shared<RecordingSkippedFilesFlow>();
    SkippedFilesViewModel::Flow withDelegate;
    withDelegate.flowDelegate = flow;
    withDelegate.openURL = [](const std::string&, std::function<void()> completion) { completion(); };
    withDelegate.close = [&] { ++harness.closes; };
    SkippedFilesViewModel::Collaborators collaborators;
    collaborators.helpCentreBase = "https://help.example";
    auto model = SkippedFilesViewModel::create(std::move(collaborators), std::move(withDelegate));
    model->showReasonTooltip(entry("a.txt", 5), {40, 12});
    model->hideTooltip();
    EXPECT_EQ(flow->shown, (std::vector<std::tuple<int, int, int>>{{5, 40, 12}}));
    EXPECT_EQ(flow->hides, 1);
    model->openHelpArticle(14);
    ASSERT_TRUE(MainQueue::runUntil([&] { return flow->closes == 1; }, 10s));
    EXPECT_EQ(harness.closes, 0) << "the delegate closes, not the plain close";

    auto alone = harness.make();
    alone->showReasonTooltip(entry("a.txt"), {1, 1});  // no delegate: nothing, no crash
    alone->hideTooltip();
    flow.reset();
    model->showReasonTooltip(entry("a.txt"), {1, 1});  // the delegate is gone: nothing
}

TEST(SkippedFilesViewModel, SectionHeadersShowOnlyWhereTheyTellTheSectionsApart)
{
    struct Case {
        int section;
        std::size_t entries;
        bool newHasEntries;
        double height;
    };
    const Case cases[] = {
        {0, 2, true, 36.0},   // new skips: headed
        {0, 0, false, 0.0},   // no new skips: no header
        {1, 3, true, 36.0},   // earlier under new ones: headed
        {1, 3, false, 0.0},   // only earlier skips: listed without a header
        {1, 0, true, 0.0},    // an empty earlier section
        {2, 4, true, 0.0},    // any other section
        {-1, 4, true, 0.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.section);
        Entries entries(test.entries, entry("a"));
        EXPECT_EQ(SkippedFilesViewModel::headerHeight(test.section, entries, test.newHasEntries), test.height);
    }
    EXPECT_EQ(SkippedFilesViewModel::headerTitle(0), "New");
    EXPECT_FALSE(SkippedFilesViewModel::headerShowsSeparator(0));
    EXPECT_EQ(SkippedFilesViewModel::headerTitle(1), "Earlier");
    EXPECT_TRUE(SkippedFilesViewModel::headerShowsSeparator(1));
    EXPECT_EQ(SkippedFilesViewModel::headerTitle(5), "Earlier");
    EXPECT_FALSE(skipSectionFromRawValue(2).has_value());
}

TEST(SkippedFilesViewModel, AFoldersMenuHasNoOpenFileAndKeysOnlyInUITestMode)
{
    struct Case {
        std::string path;
        bool uiTests;
        std::vector<std::pair<std::string, std::string>> items;
    };
    const Case cases[] = {
        {"Docs/a.txt", false, {{"Open File", ""}, {"Open Folder", ""}, {"View details", ""}, {"Cancel upload and move to desktop", ""}}},
        {"Docs/a.txt", true, {{"Open File", "F"}, {"Open Folder", "O"}, {"View details", "R"}, {"Cancel upload and move to desktop", "I"}}},
        {"Docs/Photos/", true, {{"Open Folder", "O"}, {"View details", "R"}, {"Cancel upload and move to desktop", "I"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        Harness harness;
        harness.uiTests = test.uiTests;
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& item : harness.make()->contextMenu(entry(test.path)))
            items.emplace_back(item.title, item.keyEquivalent);
        EXPECT_EQ(items, test.items);
    }
}

TEST(SkippedFilesViewModel, RetryIsRefusedWithoutNetworkOrSyncAndOtherwiseRetriesThenDismisses)
{
    struct Case {
        const char* name;
        bool interfaceEnabled;
        bool syncEnabled;
        std::optional<std::string> warning;
    };
    const Case cases[] = {
        {"no network", false, true, "You need an internet connection to retry all skips"},
        {"sync off", true, false, "Enable sync to retry all skips"},
        {"both off: the network is named", false, false, "You need an internet connection to retry all skips"},
        {"ready", true, true, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Harness harness;
        harness.interfaceEnabled = test.interfaceEnabled;
        harness.syncEnabled = test.syncEnabled;
        Entries all{entry("a"), entry("b")};
        harness.make()->retryUploads(all);
        if (test.warning) {
            ASSERT_EQ(harness.alerts.size(), 1u);
            EXPECT_EQ(harness.alerts[0].first, *test.warning);
            EXPECT_EQ(harness.alerts[0].second, SkippedFilesViewModel::AlertKind::warning);
            EXPECT_TRUE(harness.services->retried.empty());
            EXPECT_EQ(harness.dismissals, 0);  // the screen stays
        } else {
            EXPECT_TRUE(harness.alerts.empty());
            ASSERT_EQ(harness.services->retried.size(), 1u);
            EXPECT_EQ(harness.services->retried[0], all);
            EXPECT_EQ(harness.dismissals, 1);
        }
    }
}

TEST(SkippedFilesViewModel, MovingToTheDesktopTakesOneEntryOrAllAsTheBoxSaysAndReportsTheOutcome)
{
    struct Case {
        const char* name;
        SkippedFilesViewModel::ConfirmationOutcome outcome;
        bool fail;
        std::size_t moved;  // 0: nothing handed to the migrator
        std::optional<std::pair<std::string, SkippedFilesViewModel::AlertKind>> alert;
    };
    const Case cases[] = {
        {"box ticked", {true, true}, false, 3, std::pair{"3 files have been moved to desktop.", SkippedFilesViewModel::AlertKind::info}},
        {"box not ticked", {true, false}, false, 1, std::pair{"1 file has been moved to desktop.", SkippedFilesViewModel::AlertKind::info}},
        {"cancelled", {false, true}, false, 0, std::nullopt},
        {"migrator fails", {true, false}, true, 1, std::pair{"Unable to move files.", SkippedFilesViewModel::AlertKind::error}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Harness harness;
        harness.services->failMigration = test.fail;
        Entries listed{entry("new/a"), entry("new/b"), entry("old/c")};
        auto model = harness.make();
        model->confirmMoveToDesktop(listed[1], listed);
        ASSERT_TRUE(harness.confirmation && harness.pendingConfirmation);
        EXPECT_EQ(harness.confirmation->title, "Cancel upload and move to desktop.");
        EXPECT_EQ(harness.confirmation->checkboxTitle, "Do this for all skipped files in the current list");
        EXPECT_EQ(harness.confirmation->confirmTitle, "Continue");
        EXPECT_EQ(harness.confirmation->cancelTitle, "Cancel");
        (*harness.pendingConfirmation)(test.outcome);
        if (test.moved == 0) {
            MainQueue::drain();
            EXPECT_TRUE(harness.services->migrated.empty());
            EXPECT_TRUE(harness.alerts.empty());
            continue;
        }
        ASSERT_TRUE(MainQueue::runUntil([&] { return !harness.alerts.empty(); }, 10s));
        ASSERT_EQ(harness.services->migrated.size(), 1u);
        EXPECT_EQ(harness.services->migrated[0], test.moved == 3 ? listed : Entries{listed[1]});
        EXPECT_EQ(harness.alerts[0], *test.alert);
    }
}

TEST(SkippedFilesViewModel, OpenAndRevealAreRefusedOfflineRunOffTheMainQueueAndCloseOnlyOnSuccess)
{
    struct Case {
        const char* name;
        bool online;
        bool succeeds;
        bool open;
        std::optional<std::string> interaction;
        int closes;
    };
    const Case cases[] = {
        {"offline open", false, true, true, std::nullopt, 0},
        {"open", true, true, true, "open Docs/a.txt", 1},
        {"reveal", true, true, false, "show Docs/a.txt", 1},
        {"reveal refused", true, false, false, "show Docs/a.txt", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Harness harness;
        harness.online = test.online;
        harness.services->interactorSucceeds = test.succeeds;
        auto model = harness.make();
        test.open ? model->openFile(entry("Docs/a.txt")) : model->showInFinder(entry("Docs/a.txt"));
        if (!test.interaction) {
            ASSERT_EQ(harness.alerts.size(), 1u);
            EXPECT_EQ(harness.alerts[0], std::pair(std::string("No Internet connection"), SkippedFilesViewModel::AlertKind::error));
            MainQueue::drain();
            EXPECT_TRUE(harness.services->interactions.empty());
            continue;
        }
        ASSERT_TRUE(MainQueue::runUntil([&] {
            std::lock_guard lock(harness.services->mutex);
            return !harness.services->interactions.empty();
        }, 10s));
        // The close comes back on the main queue after the interactor answered.
        MainQueue::runUntil([&] { return harness.closes == test.closes && test.closes > 0; }, test.closes ? 10s : 200ms);
        EXPECT_EQ(harness.services->interactions, std::vector<std::string>{*test.interaction});
        EXPECT_EQ(harness.closes, test.closes);
        EXPECT_FALSE(harness.services->interactedOnMain);
    }
}

TEST(SkippedFilesViewModel, HelpArticlesCarryTheReasonsAnchorAndNoConnectionHasNone)
{
    Harness harness;
    auto model = harness.make();
    model->openHelpArticle(14);  // out of space
    model->openHelpArticle(8);   // no connection: nothing
    model->openHelpArticle(17);
    model->openHelpArticle(99);  // unknown: the contact-support anchor
    EXPECT_EQ(harness.urls, (std::vector<std::string>{"https://help.example/hc/en-us/articles/115001903672#OutOfSpace",
                                                      "https://help.example/hc/en-us/articles/115001903672#TooManyRequests",
                                                      "https://help.example/hc/en-us/articles/115001903672#ContactSupport"}));
    ASSERT_TRUE(MainQueue::runUntil([&] { return harness.closes == 3; }, 10s));
    EXPECT_EQ(SkippedFilesStrings::reasonText(11), "Unable to update");
    EXPECT_EQ(SkippedFilesStrings::reasonText(17), "Server is too busy");
    EXPECT_EQ(SkippedFilesStrings::reasonText(-3), "Error: Contact Support");
}

TEST(SkippedFilesViewModel, LoadingMarksTheNewOnesOpenedAndLeavingMarksAllViewedNewFirst)
{
    Harness harness;
    auto model = harness.make();
    model->didLoad({{entry("n1"), entry("n2")}, {entry("e1")}});
    model->willDisappear({{entry("n1"), entry("n2")}, {entry("e1")}});
    ASSERT_EQ(harness.services->opened.size(), 1u);
    EXPECT_EQ(harness.services->opened[0], (Entries{entry("n1"), entry("n2")}));
    ASSERT_EQ(harness.services->viewed.size(), 1u);
    EXPECT_EQ(harness.services->viewed[0], (Entries{entry("n1"), entry("n2"), entry("e1")}));
}

TEST(SkippedFilesProviderMock, ServesTheScenariosSkipsAndRemovesRetriedAndIgnoredOnesEvenWhenTheIgnoreFails)
{
    auto json = [](const std::string& path) {
        return nlohmann::json{{"reason", 3}, {"path", path}, {"timestamp", 800000000}, {"drive", {{"driveName", "Demo"}, {"driveUUID", "d1"}}},
                              {"origin", {{"isOnline", true}, {"locationId", -1}}}};
    };
    auto document = nlohmann::json::parse(Scenario::defaultScenario()->encode().dump());
    document["statusScenario"] = {{"newSkippedFiles", {json("n1"), json("n2")}}, {"seenSkippedFiles", {json("s1")}}};
    document["skippedScenario"] = {{"ignoreShouldFail", true}};
    auto scenario = Scenario::decode(document.dump());
    ASSERT_TRUE(scenario) << scenario.error().message;
    SkippedFilesProviderMock mock(**scenario);
    int notified = 0;
    auto token = mock.refreshNotifier()->registerBlock([&] { ++notified; });
    Provider<SkippedFilesEntry>::Sections sections;
    mock.load({}, [&](auto loaded, auto) { sections = std::move(loaded); });
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[0].size(), 2u);
    EXPECT_EQ(sections[0][0].path, "n1");
    EXPECT_EQ(sections[0][0].driveName, "Demo");
    EXPECT_EQ(std::chrono::system_clock::to_time_t(sections[0][0].timestamp), 978307200 + 800000000);
    ASSERT_EQ(sections[1].size(), 1u);

    mock.retryUploads({sections[0][0]});
    std::optional<UploadingFilesMigrator::Failures> failures;
    mock.migrateSkippedFiles({sections[1][0]}, [&](auto reported) { failures = std::move(reported); });
    EXPECT_EQ(notified, 2);
    ASSERT_TRUE(failures);
    EXPECT_EQ(*failures, (UploadingFilesMigrator::Failures{{"drive", {{"some/file", "mocked error"}}}}));
    mock.load({}, [&](auto loaded, auto) { sections = std::move(loaded); });
    ASSERT_EQ(sections[0].size(), 1u);
    EXPECT_EQ(sections[0][0].path, "n2");
    EXPECT_TRUE(sections[1].empty());
}

TEST(SkippedFilesStrings, CountedTextsPlaceTheirCount)
{
    EXPECT_EQ(SkippedFilesStrings::unableToSyncTitle(0), "Unable to sync file.");
    EXPECT_EQ(SkippedFilesStrings::unableToSyncTitle(1), "Unable to sync file.");
    EXPECT_EQ(SkippedFilesStrings::unableToSyncTitle(3), "Unable to sync 3 files.");
    EXPECT_EQ(SkippedFilesStrings::ignored(2), "2 files have been moved to desktop.");
}
