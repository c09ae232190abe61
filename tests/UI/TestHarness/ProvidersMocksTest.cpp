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
#include "Components/DrivesSettings/OfflineFoldersProviderMock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

using namespace std::chrono_literals;

// A drive in the form the scenario's "drives" list and Drive::decodeFrom take. The mount point is
// derived from the name and the device from the UUID: "Work" with "UUID-1" gives
// "/home/ann/Orvane/Work" and "DEV-UUID-1", values that tests below rely on.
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
    // Pending uploads are keyed by drive UUID. Leaving UUID-2 out is what lets a test ask for the
    // count of a drive without an entry.
    return {{"drives", {drive("Work", "UUID-1", true), drive("Studio", "UUID-2", true)}},
            {"pendingDrives", {{{"driveID", "PENDING-1"}, {"driveName", "Later"}, {"domain", "acme"}}}},
            {"pendingUploads", {{"UUID-1", 4}}},
            {"shouldForceEject", shouldForceEject}};
}

std::shared_ptr<DriveProviderMock> makeMock(const nlohmann::json& drives)
{
    // The local pointer to the scenario goes out of scope on return, so the mock has to keep what
    // it needs without relying on it.
    auto scenario = scenarioWith({{"drivesScenario", drives}});
    return DriveProviderMock::make(*scenario->drivesScenario());
}

// The list as the drives page loads it: identifiers, with "+" after a mounted drive's.
std::vector<std::string> listed(DriveProviderMock& mock)
{
    std::vector<std::string> identifiers;
    // The list is returned right after load, so this works only because load calls its completion
    // before returning. A later completion would write to a vector that is gone.
    mock.load({100, 0}, [&identifiers](const auto& sections, const auto& error) {
        EXPECT_FALSE(error);
        // Pending and configured drives share one section, so the order of the identifiers is the
        // order of the rows on the page.
        EXPECT_EQ(sections.size(), 1u);
        for (const auto& section : sections)
            for (const auto& item : section)
                identifiers.push_back(item.driveID() + (item.mounted ? "+" : ""));
    });
    return identifiers;
}

std::shared_ptr<Drive> listedDrive(DriveProviderMock& mock, const std::string& uuid)
{
    // Returns the very object the list holds, or null when the UUID is not there, as for "UUID-9".
    // Each item's drive is dereferenced, so listedDrives must not contain items without one.
    for (const auto& item : mock.listedDrives())
        if (item.drive->driveUUID == uuid)
            return item.drive;
    return nullptr;
}

// What a completion reported. The error is reduced to whether one was passed, which is enough to
// tell a plain failure from a failure with an error.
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
        // Whether the completion has run by the time the call returns, before the main queue gets
        // a turn.
        bool answeredAtOnce;
        Outcome outcome;
        std::vector<std::string> listedAfter;
        int notifications;
    };
    using Call = Case::Call;
    // With shouldForceEject set, a plain disconnect of UUID-2 answers false, keeps the "+" and
    // notifies nobody, while a forced one answers true, drops the "+" and notifies once.
    const Case cases[] = {
        {"disconnect", false, Call::disconnect, "UUID-2", false, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2"}, 1},
        {"disconnect of a busy volume", true, Call::disconnect, "UUID-2", false, {false, false}, {"PENDING-1", "UUID-1+", "UUID-2+"}, 0},
        {"forced eject of a busy volume", true, Call::forceDisconnect, "UUID-2", true, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2"}, 1},
        {"connect after the disconnect", false, Call::connect, "UUID-1", false, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2+"}, 1},
        {"connect of a drive not listed", false, Call::connect, "UUID-9", false, {true, false}, {"PENDING-1", "UUID-1+", "UUID-2+"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mock for each case, so none builds on an earlier one. The connect of UUID-1 thus
        // starts from a drive that is already mounted: the list stays as it was, yet one
        // notification is sent.
        auto mock = makeMock(drivesScenario(c.shouldForceEject));
        int notifications = 0;
        auto token = mock->refreshNotifier()->registerBlock([&notifications] { ++notifications; });
        auto target = listedDrive(*mock, c.uuid);
        // UUID-9 is not listed, so a drive is decoded for it to give connect something other than
        // null. The connect succeeds, but the drive is not added to the list.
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
        // Lets the main queue run until the completion arrives, for five seconds at the most. The
        // assertion also ends the test before an empty outcome could be dereferenced.
        ASSERT_TRUE(MainQueue::runUntil([&outcome] { return outcome.has_value(); }, 5s));
        EXPECT_EQ(outcome->success, c.outcome.success);
        EXPECT_FALSE(outcome->error) << "no operation passes an error";
        // Read once the completion has run, so by then the change of the list and its notification
        // must already be done.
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
    // The shared pointer keeps the drive alive after it has left the list, so the second call
    // passes a proper drive that is merely no longer listed.
    mock->remove(work, false, record);
    mock->remove(work, false, record);
    mock->removePendingDrive("PENDING-1", record);
    mock->removePendingDrive("PENDING-1", record);
    // An assertion rather than an expectation, because the lines below index the four outcomes
    // directly.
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
    // The form belongs to "Work", so that drive's own name does not count as taken when labels are
    // checked.
    auto form = mock->configurer(work);
    struct Case {
        const char* label;
        int code;
    };
    // Code 0 accepts a label, 3 is for an empty one, 2 for one that is too long and 1 for another
    // drive's name. Ten characters pass and eleven do not, counted in characters rather than
    // bytes: the ten accented letters take 20 bytes in UTF-8 and still give 0. Names are compared
    // with letter case, so "studio" is free while "Studio" is taken.
    const Case labels[] = {{"", 3},           {"Ten chars!", 0},  {"Eleven char", 2}, {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0},
                           {"Studio", 1},     {"studio", 0},      {"Work", 0}};
    for (const auto& c : labels)
        EXPECT_EQ(form->validateLabel(c.label), c.code) << '"' << c.label << '"';
    // A start path has to be the drive's mount point, /home/ann/Orvane/Work, or lie below it,
    // compared without letter case. An accepted path comes back as it was typed; the parent folder
    // and a path elsewhere give nothing.
    EXPECT_EQ(form->validateCloudStartPath("/home/ann/Orvane/Work/Plans"), "/home/ann/Orvane/Work/Plans");
    EXPECT_EQ(form->validateCloudStartPath("/HOME/ann/orvane/work"), "/HOME/ann/orvane/work");
    EXPECT_EQ(form->validateCloudStartPath("/home/ann/Orvane"), std::nullopt);
    EXPECT_EQ(form->validateCloudStartPath("/Plans"), std::nullopt);

    bool saved = false;
    // The status is captured by reference and checked on the next line, so the save has to report
    // before it returns.
    form->save("Office", "/home/ann/Orvane/Work/Plans", [&saved](Status status) { saved = static_cast<bool>(status); });
    EXPECT_TRUE(saved);
    EXPECT_EQ(listed(*mock), (std::vector<std::string>{"PENDING-1", "UUID-1", "UUID-2+"})) << "in place, unmounted";
    // The drive is looked up again instead of being read through work, so the checks see what the
    // list holds after the save. The UUID and the device stay the same; the name and the start
    // path are the new ones.
    auto office = listedDrive(*mock, "UUID-1");
    EXPECT_EQ(office->driveName, "Office");
    EXPECT_EQ(office->cloudStartPath, "/home/ann/Orvane/Work/Plans");
    EXPECT_EQ(office->deviceID, "DEV-UUID-1");
    // The form of the other drive is made after the save and so sees the new name: "Office" now
    // gives code 1 there.
    EXPECT_EQ(mock->configurer(listedDrive(*mock, "UUID-2"))->validateLabel("Office"), 1) << "the saved name is in use";
}

TEST(AdvancedProvidersFactoryMock, GivesEachDriveOneListOfEachKindAndRefreshesAsTheScenarioSays)
{
    // Two separate objects decoded from the same values. Getting the same provider for both shows
    // that the pointer plays no part in the lookup.
    const auto work = Drive::decodeFrom(drive("Work", "UUID-1", true)).value();
    const auto again = Drive::decodeFrom(drive("Work", "UUID-1", true)).value();
    const auto unknown = Drive::decodeFrom(drive("Other", "UUID-9", true)).value();
    auto scenario = scenarioWith(
        {{"drivesScenario", {{"advanced", {{"hosts", {{"UUID-1", {{{"name", "nas"}, {"url", "https://nas.local"}}}}}}}}}}});
    auto mock = AdvancedProvidersFactoryMock::makeFromScenario(*scenario);
    EXPECT_EQ(mock->hostsProviderFor(work), mock->hostsProviderFor(again)) << "by drive UUID";
    EXPECT_EQ(mock->connectedFoldersProviderFor(work), mock->connectedFoldersProviderFor(again));
    // A drive the scenario does not mention gets a list of its own, empty rather than null, as the
    // count of 0 below confirms.
    EXPECT_NE(mock->hostsProviderFor(work), mock->hostsProviderFor(unknown));
    // Adds the rows of all sections, so the result does not depend on how a list is divided. It
    // reads the sum right after load and so needs load to answer at once.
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
    // Connection issues are reported only when the refresh fails and the status is disconnected.
    // The first case is disconnected too, but its refresh works and so it reports none.
    const Case cases[] = {{"a refresh that works", false, false, true, false},
                          {"a failed refresh while connected", true, true, false, false},
                          {"a failed refresh while disconnected", true, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the complete default status and changes one value, so the rest of the status
        // is the same in all cases.
        auto statusInfo = StatusScenario::defaultStatusInfo();
        statusInfo["connected"] = c.connected;
        auto refreshing = scenarioWith({{"drivesScenario", {{"shouldHostRefreshFail", c.shouldHostRefreshFail}}},
                                        {"statusScenario", {{"statusInfo", statusInfo}}}});
        // Taken before the factory is made; the timestamp may not be earlier, which shows it is
        // the time of the refresh and not a fixed value.
        const auto before = std::chrono::system_clock::now();
        auto state = AdvancedProvidersFactoryMock::makeFromScenario(*refreshing)->refreshStateForDrive(*work);
        EXPECT_GE(state.timestamp, before);
        EXPECT_EQ(state.succeeded, c.succeeded);
        EXPECT_EQ(state.connectionIssues, c.connectionIssues);
        // An error is present exactly when the refresh did not succeed.
        ASSERT_EQ(state.error.has_value(), !c.succeeded);
        if (state.error) {
            EXPECT_EQ(state.error->domain, "com.orvane.uitests");
            EXPECT_EQ(state.error->code, -1);
            EXPECT_EQ(state.error->message, "Failed to refresh");
        }
    }
}

namespace {

// Three drives; the offline rows name them by name.
std::vector<std::shared_ptr<Drive>> offlineDrives()
{
    std::vector<std::shared_ptr<Drive>> drives;
    // The order matters to the tests below, which take Work as drives[0] and Studio as drives[1].
    for (const auto& [name, uuid] : {std::pair{"Work", "UUID-1"}, std::pair{"Studio", "UUID-2"}})
        drives.push_back(std::make_shared<Drive>(*Drive::decodeFrom(drive(name, uuid, true)).value()));
    return drives;
}

// The row names its drive by name and not by UUID, so it is listed only if a given drive has that
// name. The size is the same for all rows because no test here looks at it.
nlohmann::json offlineRow(const std::string& driveName, const std::string& path, int state)
{
    return {{"driveName", driveName}, {"path", path}, {"size", 1000}, {"state", state}};
}

// The rows as "drive:path".
std::vector<std::string> offlineRows(OfflineFoldersProviderMock& mock)
{
    std::vector<std::string> rows;
    mock.load({100, 0}, [&rows](const auto& sections, const auto& error) {
        EXPECT_FALSE(error);
        // A failed assertion leaves the lambda alone, not the test; it keeps front() from being
        // called on an empty list, and the rows then stay empty.
        ASSERT_EQ(sections.size(), 1u);
        for (const auto& entry : sections.front())
            rows.push_back(entry.drive().driveName + ":" + entry.subscribedPath().path());
    });
    return rows;
}

}  // namespace

TEST(OfflineFoldersProviderMock, UnsubscribingRemovesTheDrivesRowsOfThePathsAndReloadsOnce)
{
    // Work and Studio share a path, to show that unsubscribing for one drive leaves the other's
    // row. "Gone" matches none of the given drives, so its row never appears.
    const nlohmann::json scenario = {{"offlineFolders",
                                      {offlineRow("Work", "NTBT_/some/path", 2), offlineRow("Studio", "NTBT_/some/path", 0),
                                       offlineRow("Work", "NTBT_/another/path", 1), offlineRow("Gone", "NTBT_/lost", 3)}}};
    const auto drives = offlineDrives();
    const auto& work = *drives[0];
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> left;
    };
    const std::vector<std::string> all{"Work:NTBT_/some/path", "Studio:NTBT_/some/path", "Work:NTBT_/another/path"};
    // Paths are compared with letter case here, unlike cloud start paths in the next test. The
    // order of the paths does not matter, and one that is not listed is passed over without
    // stopping the others.
    const Case cases[] = {
        {"no path", {}, all},
        {"a path of another drive only", {"NTBT_/lost"}, all},
        {"a path that differs in letter case", {"ntbt_/some/path"}, all},
        {"two paths of the drive", {"NTBT_/another/path", "NTBT_/some/path"}, {"Studio:NTBT_/some/path"}},
        {"a missing path beside one that is there", {"/nowhere", "NTBT_/some/path"}, {"Studio:NTBT_/some/path", "Work:NTBT_/another/path"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mock = OfflineFoldersProviderMock::make(scenario, drives);
        ASSERT_EQ(offlineRows(*mock), all) << "a row of no given drive is left out";
        int reloads = 0;
        auto token = mock->refreshNotifier()->registerBlock([&reloads] { ++reloads; });
        mock->offlineFoldersManager()->unsubscribe(c.paths, work);
        // One reload for each call, not for each path or row: an empty list of paths and a list
        // that removes two rows both give 1.
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(offlineRows(*mock), c.left);
    }
}

TEST(OfflineFoldersProviderMock, ThePathsOutsideACloudStartPathComparePathComponentsWithoutLetterCase)
{
    const nlohmann::json scenario = {{"offlineFolders", {offlineRow("Work", "NTBT_/some/path", 2), offlineRow("Studio", "NTBT_/mocked/path", 0)}}};
    const auto drives = offlineDrives();
    auto mock = OfflineFoldersProviderMock::make(scenario, drives);
    struct Case {
        const char* cloudStartPath;
        std::vector<std::string> outside;
    };
    const std::vector<std::string> both{"NTBT_/some/path", "NTBT_/mocked/path"};
    // A row is outside unless the start path equals it or is one of its parents. "NTBT_" covers
    // both rows in either letter case, and so does an empty path. "NTBT_/some" covers the first
    // row, leaving the second. "NTBT_/some/path/deeper" lies below the first row and does not
    // cover it, so both are outside.
    for (const auto& c : {Case{"/Shared", both}, Case{"NTBT_", {}}, Case{"ntbt_", {}}, Case{"", {}}, Case{"NTBT_/some", {"NTBT_/mocked/path"}},
                          Case{"NTBT_/some/path/deeper", both}}) {
        SCOPED_TRACE(c.cloudStartPath);
        // The drive passed is Studio, yet the Work row is reported as well: the argument does not
        // narrow the search to one drive.
        EXPECT_EQ(mock->subscribedPathsOutsideCloudStartPath(*drives[1], c.cloudStartPath), c.outside) << "of all drives";
    }
}

TEST(AdvancedProvidersFactoryMock, ListsEachDrivesHostsAndConnectedFoldersOfTheDrivesScenarioAndItsAdvancedWorld)
{
    const auto work = Drive::decodeFrom(drive("Work", "UUID-1", true)).value();
    const auto unknown = Drive::decodeFrom(drive("Other", "UUID-9", true)).value();
    // Hosts and folders come from two places, the drives scenario itself and its "advanced" part.
    // The folders are laid out differently in the two: by drive UUID in the first, as a flat list
    // whose entries name their drive in the second.
    auto scenario = scenarioWith(
        {{"drivesScenario",
          {{"hosts", {{"UUID-1", {{{"name", "cloud"}, {"url", "https://acme.orvane.com"}, {"type", 0}, {"status", 0}, {"latency", 80.5}}}}}},
           {"connectedFolders", {{"UUID-1", {{{"connectedFolder", {{"localPath", "/home/ann/Invoices/"}, {"cloudPath", "/Private/Invoices"}}}, {"size", 7}}}}}},
           {"advanced",
            {{"hosts", {{"UUID-1", {{{"name", "nas"}, {"url", "https://nas.local"}, {"type", 1}}}}}},
             {"connectedFolders", {{{"driveUUID", "UUID-1"}, {"localPath", "/home/ann/Photos"}, {"cloudPath", "/Projects/Photos"}}}}}}}}});
    auto mock = AdvancedProvidersFactoryMock::makeFromScenario(*scenario);
    std::vector<std::string> hosts;
    mock->hostsProviderFor(work)->load({100, 0}, [&hosts](const auto& sections, const auto& error) {
        EXPECT_FALSE(error);
        for (const auto& host : sections.at(0))
            hosts.push_back(host.name + "@" + host.url + "#" + std::to_string(host.type));
    });
    // The two sources are joined into one list, with the drives scenario's own entries before the
    // advanced ones.
    EXPECT_EQ(hosts, (std::vector<std::string>{"cloud@https://acme.orvane.com#0", "nas@https://nas.local#1"}));
    std::vector<std::string> folders;
    mock->connectedFoldersProviderFor(work)->load({100, 0}, [&folders](const auto& sections, const auto&) {
        for (const auto& entry : sections.at(0))
            folders.push_back(entry.connectedFolder().localPath() + ">" + entry.connectedFolder().cloudPath() + "#" + std::to_string(entry.size()) +
                              " " + entry.drive().driveUUID);
    });
    // The trailing slash of "/home/ann/Invoices/" is dropped when the folder is read, and the
    // advanced folder, which gives no size, is listed with 0.
    EXPECT_EQ(folders, (std::vector<std::string>{"/home/ann/Invoices>/Private/Invoices#7 UUID-1", "/home/ann/Photos>/Projects/Photos#0 UUID-1"}));
    // The cloud path is compared as a whole and without letter case: "/private/invoices" matches,
    // while its parent "/Private" is not itself a connected folder.
    EXPECT_TRUE(mock->isConnectedCloudFolder("/private/invoices", *work));
    EXPECT_FALSE(mock->isConnectedCloudFolder("/Private", *work));
    std::size_t unknownRows = 0;
    // at(0) throws when there is no section, so a drive without folders still has to deliver one,
    // with no rows in it.
    mock->connectedFoldersProviderFor(unknown)->load({100, 0}, [&unknownRows](const auto& sections, const auto&) { unknownRows = sections.at(0).size(); });
    EXPECT_EQ(unknownRows, 0u);

    // A folder connected in the window joins the drive's list, and one disconnected leaves it; each reloads it.
    int reloads = 0;
    // The observer is set on a provider fetched anew, which works because the factory gives the
    // same list for the drive on each request.
    auto token = mock->connectedFoldersProviderFor(work)->refreshNotifier()->registerBlock([&reloads] { ++reloads; });
    bool connected = false;
    mock->connectFolder("/home/ann/Notes", "/Private/Notes", *work, 0, [&connected](const Status& status) { connected = status.has_value(); });
    EXPECT_TRUE(connected);
    EXPECT_TRUE(mock->isConnectedCloudFolder("/Private/Notes", *work));
    // The local path is given without the trailing slash it had in the scenario, and it still
    // finds the folder because the listed path has lost that slash too.
    mock->disconnectFolder("/home/ann/Invoices", "/Private/Invoices", *work, 0);
    mock->disconnectFolder("/home/ann/Nowhere", "/Nowhere", *work, 0);
    EXPECT_FALSE(mock->isConnectedCloudFolder("/Private/Invoices", *work));
    // One reload for the connect and one for the first disconnect; the second disconnect finds no
    // folder and adds none.
    EXPECT_EQ(reloads, 2) << "a folder that is not listed changes nothing";
    EXPECT_FALSE(mock->isConnectedCloudFolder("/Private/Notes", *unknown)) << "another drive's list";
}

TEST(AdvancedProvidersFactoryMock, ASwitchOfHostNeverSwitchesAndAnswersOnlyAfterTheDelayOnceTheHostsReloaded)
{
    auto drives = nlohmann::json::array({drive("Work", "UUID-1", true)});
    // The drive starts with a connected host, so the check at the end can tell a host that was
    // kept from one that was replaced.
    drives[0]["connectedHost"] = {{"name", "cloud"}, {"url", "https://acme.orvane.com"}, {"type", 0}, {"state", 0}};
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", drives}, {"hosts", {{"UUID-1", {{{"name", "nas"}, {"url", "https://nas.local"}}}}}}}}});
    // The drive comes from the scenario itself, so it is the same object whose connected host is
    // examined after the attempt.
    const auto work = scenario->drivesScenario()->drives.front();
    // The delay is passed in and kept short, but long enough to tell an answer given at once from
    // one given after it.
    auto mock = AdvancedProvidersFactoryMock::makeFromScenario(*scenario, 100ms);
    std::vector<std::string> events;
    // Reloads and answers go into one list, so the comparison below checks their order as well as
    // their number.
    auto token = mock->hostsProviderFor(work)->refreshNotifier()->registerBlock([&events] { events.push_back("reload"); });
    const HostEntry nas{"nas", "https://nas.local", HostEntry::appliance, HostEntry::availableOnline, nlohmann::json()};

    mock->connectToHost(nas, *work, [&events](bool switched) { events.push_back(switched ? "switched" : "not switched"); });
    // Gives the main queue a turn before the delay is over, so an answer that was merely queued,
    // without a delay, would show up here.
    MainQueue::drain();
    EXPECT_TRUE(events.empty()) << "the delay had not passed";
    // Waits for both events, not just the first. The ten seconds are an upper bound; the wait ends
    // as soon as the second event is there.
    ASSERT_TRUE(MainQueue::runUntil([&events] { return events.size() >= 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(events, (std::vector<std::string>{"reload", "not switched"}));
    // Ends the test before the next line would dereference a host that is not there.
    ASSERT_TRUE(work->connectedHost);
    EXPECT_EQ(work->connectedHost->url, "https://acme.orvane.com") << "the drive's host stays";

    events.clear();
    // Both refreshes are requested, but the observer sits on the hosts list, so the refresh of the
    // connected folders adds no event to this one. Like the switch of host, the reload waits for
    // the delay: nothing has arrived after the drain.
    mock->refreshHostsForDrive(*work);
    mock->refreshConnectedFolders(work->driveUUID);
    MainQueue::drain();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(MainQueue::runUntil([&events] { return !events.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(events, std::vector<std::string>{"reload"});
}
