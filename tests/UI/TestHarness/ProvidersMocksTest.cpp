// The test harness's drive provider and advanced providers factory over small scenarios: what the drive
// screens list, how connects, disconnects, removals and configurations change the list, and what a
// drive's advanced window is given.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/AdvancedSettings/AdvancedProvidersFactoryMock.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

using namespace std::chrono_literals;

nlohmann::json drive(const std::string& name, const std::string& uuid, bool mounted)
{
    return {{"driveName", name},          {"driveUUID", uuid},         {"mountPoint", "/home/ann/Orvane/" + name},
            {"offlinePath", "some/path"}, {"deviceID", "DEV-" + uuid}, {"mountStatus", mounted},
            {"cloudStartPath", ""},       {"username", "ann.lee"},     {"domainURLString", "acme.orvane.com"},
            {"actualDomainURLString", "acme.orvane.com"}};
}

// Two mounted drives, one pending drive, pending uploads for the first drive only.
nlohmann::json drivesScenario(bool shouldForceEject = false)
{
    return {{"drives", {drive("Work", "UUID-1", true), drive("Studio", "UUID-2", true)}},
            {"pendingDrives", {{{"driveID", "PENDING-1"}, {"driveName", "Later"}, {"domain", "acme"}}}},
            {"pendingUploads", {{"UUID-1", 4}}},
            {"shouldForceEject", shouldForceEject}};
}

std::shared_ptr<DriveProviderMock> makeMock(const nlohmann::json& drives)
{
    auto scenario = scenarioWith({{"drivesScenario", drives}});
    return DriveProviderMock::make(*scenario->drivesScenario(), *scenario->offlineFoldersScenario());
}

// The list as the drives page loads it: identifiers, with "+" after a mounted drive's.
std::vector<std::string> listed(DriveProviderMock& mock)
{
    std::vector<std::string> identifiers;
    mock.load({100, 0}, [&identifiers](const auto& sections, const auto& error) {
        EXPECT_FALSE(error);
        EXPECT_EQ(sections.size(), 1u);
        for (const auto& section : sections)
            for (const auto& item : section)
                identifiers.push_back(item.driveID() + (item.mounted ? "+" : ""));
    });
    return identifiers;
}

std::shared_ptr<Drive> listedDrive(DriveProviderMock& mock, const std::string& uuid)
{
    for (const auto& item : mock.listedDrives())
        if (item.drive->driveUUID == uuid)
            return item.drive;
    return nullptr;
}

struct Outcome {
    bool success = false;
    bool error = false;
};

}  // namespace

TEST(DriveProviderMock, ListsThePendingDrivesFirstAndCountsUnsyncedFilesByDrive)
{
    auto mock = makeMock(drivesScenario());
    EXPECT_EQ(listed(*mock), (std::vector<std::string>{"PENDING-1", "UUID-1+", "UUID-2+"}));
    EXPECT_EQ(mock->numberOfUnsyncedFiles(*listedDrive(*mock, "UUID-1")), 4);
    EXPECT_EQ(mock->numberOfUnsyncedFiles(*listedDrive(*mock, "UUID-2")), 0) << "a drive without pending uploads";
    // The mock itself is every one of the drive screens' services.
    EXPECT_EQ(mock->connector().get(), static_cast<DriveConnecting*>(mock.get()));
    EXPECT_EQ(mock->remover().get(), static_cast<DriveRemoving*>(mock.get()));
    EXPECT_EQ(mock->drivesProvider().get(), static_cast<Provider<DrivesListItem>*>(mock.get()));
}

TEST(DriveProviderMock, ConnectsAndDisconnectsAfterTheCallAndAForcedEjectAtOnce)
{
    struct Case {
        const char* name;
        bool shouldForceEject;
        enum class Call { connect, disconnect, forceDisconnect } call;
        const char* uuid;
        bool answeredAtOnce;
        Outcome outcome;
        std::vector<std::string> listedAfter;
        int notifications;
    };
    using Call = Case::Call;
    const Case cases[] = {
        {"disconnect", false, Call::disconnect, "UUID-2", false, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2"}, 1},
        {"disconnect of a busy volume", true, Call::disconnect, "UUID-2", false, {false, false}, {"PENDING-1", "UUID-1+", "UUID-2+"}, 0},
        {"forced eject of a busy volume", true, Call::forceDisconnect, "UUID-2", true, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2"}, 1},
        {"connect after the disconnect", false, Call::connect, "UUID-1", false, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2+"}, 1},
        {"connect of a drive not listed", false, Call::connect, "UUID-9", false, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2+"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mock = makeMock(drivesScenario(c.shouldForceEject));
        int notifications = 0;
        auto token = mock->refreshNotifier()->registerBlock([&notifications] { ++notifications; });
        auto target = listedDrive(*mock, c.uuid);
        if (!target)
            target = Drive::decodeFrom(drive("Elsewhere", c.uuid, false)).value();
        std::optional<Outcome> outcome;
        auto completion = [&outcome](bool success, std::optional<Error> error) { outcome = Outcome{success, error.has_value()}; };
        if (c.call == Call::connect)
            mock->connect(target, completion);
        else if (c.call == Call::disconnect)
            mock->disconnect(target, true, true, completion);
        else
            mock->forceDisconnect(target, completion);
        EXPECT_EQ(outcome.has_value(), c.answeredAtOnce);
        ASSERT_TRUE(MainQueue::runUntil([&outcome] { return outcome.has_value(); }, 5s));
        EXPECT_EQ(outcome->success, c.outcome.success);
        EXPECT_FALSE(outcome->error) << "no operation passes an error";
        EXPECT_EQ(listed(*mock), c.listedAfter);
        EXPECT_EQ(notifications, c.notifications);
    }
}

TEST(DriveProviderMock, RemovesAListedDriveOrPendingDriveOnceAndFailsForOneNotListed)
{
    auto mock = makeMock(drivesScenario());
    int notifications = 0;
    auto token = mock->refreshNotifier()->registerBlock([&notifications] { ++notifications; });
    std::vector<Outcome> outcomes;
    auto record = [&outcomes](bool success, std::optional<Error> error) { outcomes.push_back({success, error.has_value()}); };
    auto work = listedDrive(*mock, "UUID-1");
    mock->remove(work, false, record);
    mock->remove(work, false, record);
    mock->removePendingDrive("PENDING-1", record);
    mock->removePendingDrive("PENDING-1", record);
    ASSERT_EQ(outcomes.size(), 4u) << "removals answer at once";
    EXPECT_EQ(std::vector<bool>({outcomes[0].success, outcomes[1].success, outcomes[2].success, outcomes[3].success}),
              std::vector<bool>({true, false, true, false}));
    for (const auto& outcome : outcomes)
        EXPECT_FALSE(outcome.error);
    EXPECT_EQ(listed(*mock), (std::vector<std::string>{"UUID-2+"}));
    EXPECT_EQ(notifications, 2) << "a failed removal changes nothing and tells nothing";
}

TEST(DriveProviderMock, TheConfigureFormValidatesAgainstTheOtherDrivesAndASaveListsTheDriveUnmounted)
{
    auto mock = makeMock(drivesScenario());
    auto work = listedDrive(*mock, "UUID-1");
    auto form = mock->configurer(work);
    struct Case {
        const char* label;
        int code;
    };
    const Case labels[] = {{"", 3},           {"Ten chars!", 0},  {"Eleven char", 2}, {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0},
                           {"Studio", 1},     {"studio", 0},      {"Work", 0}};
    for (const auto& c : labels)
        EXPECT_EQ(form->validateLabel(c.label), c.code) << '"' << c.label << '"';
    EXPECT_EQ(form->validateCloudStartPath("/home/ann/Orvane/Work/Plans"), "/home/ann/Orvane/Work/Plans");
    EXPECT_EQ(form->validateCloudStartPath("/HOME/ann/orvane/work"), "/HOME/ann/orvane/work");
    EXPECT_EQ(form->validateCloudStartPath("/home/ann/Orvane"), std::nullopt);
    EXPECT_EQ(form->validateCloudStartPath("/Plans"), std::nullopt);

    bool saved = false;
    form->save("Office", "/home/ann/Orvane/Work/Plans", [&saved](Status status) { saved = static_cast<bool>(status); });
    EXPECT_TRUE(saved);
    EXPECT_EQ(listed(*mock), (std::vector<std::string>{"PENDING-1", "UUID-1", "UUID-2+"})) << "in place, unmounted";
    auto office = listedDrive(*mock, "UUID-1");
    EXPECT_EQ(office->driveName, "Office");
    EXPECT_EQ(office->cloudStartPath, "/home/ann/Orvane/Work/Plans");
    EXPECT_EQ(office->deviceID, "DEV-UUID-1");
    EXPECT_EQ(mock->configurer(listedDrive(*mock, "UUID-2"))->validateLabel("Office"), 1) << "the saved name is in use";
}

TEST(AdvancedProvidersFactoryMock, GivesEachDriveOneListOfEachKindAndRefreshesAsTheScenarioSays)
{
    const auto work = Drive::decodeFrom(drive("Work", "UUID-1", true)).value();
    const auto again = Drive::decodeFrom(drive("Work", "UUID-1", true)).value();
    const auto unknown = Drive::decodeFrom(drive("Other", "UUID-9", true)).value();
    auto scenario = scenarioWith(
        {{"drivesScenario", {{"advanced", {{"hosts", {{"UUID-1", {{{"name", "nas"}, {"url", "https://nas.local"}}}}}}}}}}});
    auto mock = AdvancedProvidersFactoryMock::makeFromScenario(*scenario, {});
    EXPECT_EQ(mock->hostsProviderFor(work), mock->hostsProviderFor(again)) << "by drive UUID";
    EXPECT_EQ(mock->connectedFoldersProviderFor(work), mock->connectedFoldersProviderFor(again));
    EXPECT_NE(mock->hostsProviderFor(work), mock->hostsProviderFor(unknown));
    auto count = [](const std::shared_ptr<Provider<HostEntry>>& provider) {
        std::size_t rows = 0;
        provider->load({100, 0}, [&rows](const auto& sections, const auto&) {
            for (const auto& section : sections)
                rows += section.size();
        });
        return rows;
    };
    EXPECT_EQ(count(mock->hostsProviderFor(work)), 1u);
    EXPECT_EQ(count(mock->hostsProviderFor(unknown)), 0u);
    EXPECT_EQ(mock->hostsSupervisor().get(), static_cast<HostsSupervising*>(mock.get()));
    EXPECT_EQ(mock->connectedFoldersManager().get(), static_cast<ConnectedFoldersManaging*>(mock.get()));

    struct Case {
        const char* name;
        bool shouldHostRefreshFail;
        bool connected;
        bool succeeded;
        bool connectionIssues;
    };
    const Case cases[] = {{"a refresh that works", false, false, true, false},
                          {"a failed refresh while connected", true, true, false, false},
                          {"a failed refresh while disconnected", true, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto statusInfo = StatusScenario::defaultStatusInfo();
        statusInfo["connected"] = c.connected;
        auto refreshing = scenarioWith({{"drivesScenario", {{"shouldHostRefreshFail", c.shouldHostRefreshFail}}},
                                        {"statusScenario", {{"statusInfo", statusInfo}}}});
        const auto before = std::chrono::system_clock::now();
        auto state = AdvancedProvidersFactoryMock::makeFromScenario(*refreshing, {})->refreshStateForDrive(*work);
        EXPECT_GE(state.timestamp, before);
        EXPECT_EQ(state.succeeded, c.succeeded);
        EXPECT_EQ(state.connectionIssues, c.connectionIssues);
        ASSERT_EQ(state.error.has_value(), !c.succeeded);
        if (state.error) {
            EXPECT_EQ(state.error->domain, "com.orvane.uitests");
            EXPECT_EQ(state.error->code, -1);
            EXPECT_EQ(state.error->message, "Failed to refresh");
        }
    }
}
