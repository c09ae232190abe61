// File-action analytics over a manual clock: one local-read event per read cycle (a reopen more than 10
// seconds after the last close starts a new one), system components and nameless processes never
// reported, the cloud configuration's own list honoured, every move reported without ids, unwanted items
// never loggable, and nothing at all while the cloud configuration keeps local read events off.
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "FileSystem/Diagnostics/Analytics/LocalReadEventsGate.h"
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "FileSystem/Diagnostics/Analytics/OVLogItemsManager.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using Action = DKItemLogActionType;

class LogItemsManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<OVLogItemsManager> make(std::optional<nlohmann::json> configuration = std::nullopt)
    {
        OVLogItemsManager::Dependencies dependencies;
        dependencies.driveId = "DRIVE-1";
        dependencies.cloudConfiguration = [configuration] { return configuration; };
        dependencies.unwantedItemValidator = std::make_shared<DKFilesystemUnwantedItemValidator>();
        dependencies.analytics = &m_facade;
        dependencies.now = [this] {
            std::lock_guard lock(m_mutex);
            return m_now;
        };
        return std::make_unique<OVLogItemsManager>(std::move(dependencies));
    }
    // Runs the queued actions, then moves the clock.
    void advance(OVLogItemsManager& manager, std::chrono::seconds by)
    {
        manager.flush();
        std::lock_guard lock(m_mutex);
        m_now += by;
    }
    std::vector<nlohmann::json> events(OVLogItemsManager& manager)
    {
        manager.flush();
        std::lock_guard lock(m_mutex);
        std::vector<nlohmann::json> data;
        for (const auto& params : m_sent) {
            EXPECT_EQ(params["kind"], "LocalReadAnalyticsEvent");
            data.push_back(nlohmann::json::parse(params["data"].get<std::string>()));
        }
        return data;
    }

    std::mutex m_mutex;
    std::chrono::system_clock::time_point m_now = std::chrono::system_clock::from_time_t(1700000000);
    std::vector<nlohmann::json> m_sent;  // guarded by m_mutex
    OVAnalytics m_facade{[this](const std::string& method, const nlohmann::json& params) {
        EXPECT_EQ(method, "analytics_fireEvent");
        std::lock_guard lock(m_mutex);
        m_sent.push_back(params);
    }};
};

TEST_F(LogItemsManagerTest, OneEventPerReadCycle)
{
    auto manager = make();
    const std::string path = "/Docs/a.txt";
    auto add = [&](Action action) { manager->addWithPath(path, "g1", "e1", "gedit", action); };
    add(Action::open);
    add(Action::read);
    add(Action::read);
    add(Action::close);
    add(Action::read);  // after the close, without a new open
    auto first = events(*manager);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (nlohmann::json{{"path", path}, {"groupId", "g1"}, {"entryId", "e1"}, {"appName", "gedit"},
                                        {"driveId", "DRIVE-1"}, {"startDate", first[0]["startDate"]},
                                        {"endDate", first[0]["startDate"]}, {"count", 1}}));
    EXPECT_DOUBLE_EQ(first[0]["startDate"].get<double>(), 1700000000.0 - 978307200.0);

    add(Action::close);
    advance(*manager, 5s);
    add(Action::open);  // 5 s after the close: the same cycle
    add(Action::read);
    add(Action::close);
    EXPECT_EQ(events(*manager).size(), 1u);
    advance(*manager, 15s);
    add(Action::open);  // 15 s after the last close: a new cycle
    add(Action::read);
    add(Action::read);
    auto second = events(*manager);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_DOUBLE_EQ(second[1]["startDate"].get<double>() - second[0]["startDate"].get<double>(), 20.0);

    // Creates and deletes refresh the item only: no event, the cycle goes on.
    add(Action::create);
    add(Action::remove);
    add(Action::read);
    EXPECT_EQ(events(*manager).size(), 2u);
    auto item = manager->itemForPath(path);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->loggable);
    EXPECT_EQ(item->actionType, ActionType::read);
}

TEST_F(LogItemsManagerTest, SystemComponentsAndConfiguredApplicationsAreNotReported)
{
    struct Case {
        std::optional<nlohmann::json> configuration;
        std::string appName;
        bool reported;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Finder", false},
        {std::nullopt, "mds", false},
        {std::nullopt, "", false},
        {std::nullopt, "finder", true},  // names compare with case
        {nlohmann::json{{"localReadEventsBlacklistMac", {"gedit"}}}, "gedit", false},
        {nlohmann::json{{"localReadEventsBlacklistMac", {"gedit"}}}, "Finder", false},
        {nlohmann::json{{"localReadEventsBlacklistMac", {"gedit", 1}}}, "gedit", true},  // not a list of texts
        {nlohmann::json{{"localReadEventsBlacklistMac", "gedit"}}, "gedit", true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.appName + " " + (testCase.configuration ? testCase.configuration->dump() : "none"));
        {
            std::lock_guard lock(m_mutex);
            m_sent.clear();
        }
        auto manager = make(testCase.configuration);
        manager->addWithPath("/Docs/b.txt", std::nullopt, std::nullopt, testCase.appName, Action::open);
        manager->addWithPath("/Docs/b.txt", std::nullopt, std::nullopt, testCase.appName, Action::read);
        auto sent = events(*manager);
        EXPECT_EQ(sent.size(), testCase.reported ? 1u : 0u);
        // A refused read leaves the item loggable: the next reader is reported.
        EXPECT_EQ(manager->itemForPath("/Docs/b.txt")->loggable, !testCase.reported);
        if (!sent.empty()) {
            EXPECT_FALSE(sent[0].contains("groupId"));
            EXPECT_FALSE(sent[0].contains("entryId"));
        }
    }
}

TEST_F(LogItemsManagerTest, EveryMoveIsReportedWithoutIdsAndUnwantedItemsAreNotLoggable)
{
    auto manager = make();
    manager->addWithPath("/Docs/c.txt", "g", "e", "gedit", Action::open);
    manager->addWithPath("/Docs/c.txt", "g", "e", "gedit", Action::read);
    manager->addWithPath("/Docs/c.txt", "g", "e", "gedit", Action::move);
    manager->addWithPath("/Docs/c.txt", "g", "e", "gedit", Action::move);
    manager->addWithPath("/Docs/c.txt", "g", "e", "Finder", Action::move);
    auto sent = events(*manager);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].contains("entryId"));
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_FALSE(sent[i].contains("groupId"));
        EXPECT_FALSE(sent[i].contains("entryId"));
        EXPECT_EQ(sent[i]["count"], 1);
    }
    EXPECT_TRUE(manager->isLoggableWithPath("/Docs/c.txt"));
    EXPECT_FALSE(manager->isLoggableWithPath("/Docs/.DS_Store"));
    EXPECT_FALSE(manager->isLoggableWithPath("/Docs/report.tmp"));
}

TEST_F(LogItemsManagerTest, GateFollowsTheLocalReadEventsSwitchOfTheCloudConfiguration)
{
    auto manager = std::shared_ptr<OVLogItemsManager>(make());
    auto bus = OVListenersDispatcher::create();
    std::optional<nlohmann::json> fetched;  // the configuration the daemon fetched at start, none yet
    std::mutex fetchedMutex;
    auto gate = LocalReadEventsGate::create(
        manager,
        [&] {
            std::lock_guard lock(fetchedMutex);
            return fetched;
        },
        bus);
    auto read = [&](const std::string& path) {
        if (gate->isLoggableWithPath(path)) {
            gate->addWithPath(path, std::nullopt, std::nullopt, "gedit", Action::open);
            gate->addWithPath(path, std::nullopt, std::nullopt, "gedit", Action::read);
        }
    };
    read("/a");
    EXPECT_EQ(events(*manager).size(), 0u);  // no configuration yet: off
    {
        std::lock_guard lock(fetchedMutex);
        fetched = nlohmann::json{{"localReadEventsEnabled", true}};
    }
    read("/b");
    EXPECT_EQ(events(*manager).size(), 1u);
    bus->fireEvent(DKCloudConfigurationUpdatedEvent::eventWithConfiguration("https://x", "1", {{"redEnabled", true}}));
    ASSERT_TRUE(waitFor([&] { return !gate->isEnabled(); }));
    read("/c");
    gate->addWithPath("/c", std::nullopt, std::nullopt, "gedit", Action::read);
    EXPECT_EQ(events(*manager).size(), 1u);
    bus->fireEvent(DKCloudConfigurationUpdatedEvent::eventWithConfiguration("https://x", "1",
                                                                            {{"localReadEventsEnabled", true}}));
    ASSERT_TRUE(waitFor([&] { return gate->isEnabled(); }));
    read("/d");
    EXPECT_EQ(events(*manager).size(), 2u);
}

}  // namespace
