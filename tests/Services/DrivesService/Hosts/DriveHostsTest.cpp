// The drives' hosts: what the daemons report through the "drives" handlers (discovered services, the
// selected backend, host switches, appliance-synced folders), the events and notifications that follow,
// over a drives service on a real Drives.db.
#include <gtest/gtest.h>

#include <future>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"
#include "Services/DrivesService/Hosts/DKDriveHostsHandlers.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {

// Plays the daemons' side against a real drives service and checks what the hosts object stores,
// answers, publishes and fires. A shared fixture saves one drive, registers the handlers on the
// service's dispatcher and sends each report in through the service's own call entry point.
// Outgoing messages land in a locked list that a test takes and empties, while events pass through
// a dispatcher to a recorder on a serial queue. That queue has to be drained before events are
// counted, and the counts run on from the start of the test.
class Recorder final : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // Counts by dynamic cast, so an event of a class derived from Event is counted too.
    template <typename Event>
    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        std::size_t found = 0;
        for (const auto& event : m_events)
            found += std::dynamic_pointer_cast<const Event>(event) ? 1 : 0;
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const OVEvent>> m_events;
};

// Members are destroyed in reverse order, so the folder, declared first, is deleted last, after
// the fixture has let go of the service whose database lies in it.
struct HostsWorld {
    TestFolder folder;
    std::shared_ptr<DKDrivesService> service;
    // Has to stay above the bus, whose initializer takes this queue; members are initialized in
    // the order they are declared.
    DispatchQueuePtr eventsQueue = DispatchQueue::createSerial("test.hosts.events");
    std::shared_ptr<OVListenersDispatcher> bus = OVListenersDispatcher::create(nullptr, eventsQueue);
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ConnectionMonitor> monitor = ConnectionMonitor::create(DispatchQueue::createSerial("test.hosts.monitor"));
    std::shared_ptr<DKDeviceTrackingAgent> tracking;
    std::shared_ptr<DKDriveHosts> hosts;
    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> published;
    std::shared_ptr<Drive> drive = Drive::make("Work", "UUID-A", "/m/Work", "/o/Work", "ann", "acme.example.com",
                                               "acme.example.com", "dev", "", 7);

    HostsWorld()
    {
        bus->addListener(recorder, std::optional<OVEventType>(), std::nullopt, eventsQueue);
        DKDrivesService::Collaborators parts;
        parts.driveSettingsStorage = openTestStore(folder.path());
        parts.pendingDrivesFile = folder.path() / "PendingDrives.json";
        service = DKDrivesService::create(parts);
        service->start();
        // The save reports through a callback, so the constructor blocks here until it has run.
        // Every test can then rely on UUID-A being saved before the first report comes in.
        std::promise<void> saved;
        service->saveDrive(drive, std::make_shared<Token>(Token{"UUID-A", "at", "acme.example.com", "rt", 7, "wg"}),
                           [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
        DKDeviceTrackingAgent::Collaborators trackingParts;
        trackingParts.computerName = [] { return std::string("pc"); };
        trackingParts.osVersion = [] { return std::string("1"); };
        tracking = DKDeviceTrackingAgent::agentWithBackendProvider(trackingParts);
        DKDriveHosts::Collaborators hostsParts;
        hostsParts.drivesService = service;
        // The lambda holds a plain pointer to this object, so the world must stay where it was
        // built; its mutex member already rules out copying and moving. The lock lets a message be
        // added from another thread while a test takes the list.
        hostsParts.publisher = [this](const std::string& name, const nlohmann::json& params) {
            std::lock_guard lock(mutex);
            published.emplace_back(name, params);
        };
        hostsParts.listenersDispatcher = bus;
        hostsParts.deviceTracking = tracking;
        hostsParts.connectionMonitor = monitor;
        hostsParts.hostQueue = DispatchQueue::createSerial("test.hosts.main");
        hosts = std::make_shared<DKDriveHosts>(hostsParts);
        // Puts the handlers on the service's dispatcher, which is what lets call() reach the hosts
        // through didReceiveCall.
        registerDriveHostsHandlers(hosts, service->remoteCallsDispatcher());
    }
    // Lets running service operations end while the members they may use still exist; members are
    // destroyed only after this body.
    ~HostsWorld() { service->waitForOperations(); }
    nlohmann::json call(const std::string& method, const nlohmann::json& params)
    {
        std::optional<Error> error;
        // A call without an answer becomes a JSON null, which equals neither kOk nor an error
        // reply, so a comparison fails instead of reading an empty optional. The error itself is
        // dropped.
        return service->didReceiveCall(method, params, error).value_or(nlohmann::json());
    }
    std::vector<std::pair<std::string, nlohmann::json>> takePublished()
    {
        std::lock_guard lock(mutex);
        // Hands over the list and leaves an empty one, so each check sees only the messages
        // published since the last take.
        return std::exchange(published, {});
    }
    std::size_t discoveredEvents()
    {
        // The queue is serial, so this empty block runs after the deliveries already queued.
        // Without it the count could miss an event still on its way to the recorder.
        eventsQueue->sync([] {});
        return recorder->count<DrivesServiceDiscoveredServicesUpdatedEvent>();
    }
};

// A single pair in double braces builds an object, not an array; replies are compared with it as a
// whole, so an extra field would fail the test.
const nlohmann::json kOk = {{"status", "ok"}};

}  // namespace

TEST(DriveHosts, DiscoveredServicesAndFailedDiscoveriesAreStoredWithTheirEvents)
{
    HostsWorld world;
    auto reply = world.call("drives_discovered_services",
                            {{"driveId", "UUID-A"},
                             {"services",
                              {{{"url", "https://acme.example.com"}, {"latency", 12}, {"type", 0}, {"state", 4}},
                               {{"name", "Box"}, {"url", "https://box.lan"}, {"latency", 3}, {"type", 7}, {"state", 9}},
                               {{"name", "Old"}, {"url", "https://old.lan"}, {"type", 1}, {"state", -2}}}}});
    EXPECT_EQ(reply, kOk);
    EXPECT_EQ(world.discoveredEvents(), 2u);  // the refresh state and the hosts
    auto services = world.hosts->discoveredServicesForDrive("UUID-A");
    ASSERT_TRUE(services);
    ASSERT_EQ(services->size(), 3u);
    // The cloud entry came without a name and gets "Cloud Connection". In the next one, type 7 is
    // stored as 1 and the unknown state 9 as status 0, with the latency of 3 kept as reported.
    EXPECT_EQ((*services)[0], (HostEntry{"Cloud Connection", "https://acme.example.com", 0, 0, 12}));
    EXPECT_EQ((*services)[1], (HostEntry{"Box", "https://box.lan", 1, 0, 3}));
    EXPECT_EQ((*services)[2].status, HostEntry::availableOnline);
    EXPECT_TRUE(world.hosts->refreshStateForDrive(*world.drive).succeeded);

    // Service states as host statuses.
    std::vector<std::pair<std::int64_t, std::int64_t>> table = {{0, 4}, {1, 2}, {2, 3}, {3, 5}, {4, 0}, {5, 1}, {6, 0}, {-1, 0}};
    // States 0 to 5 each have their own status. Values outside that range, here 6 and -1, give 0,
    // the same status as state 4.
    for (auto [state, status] : table)
        EXPECT_EQ(HostEntry::hostStatusFromServiceStatus(state), status) << state;

    // Failures: the hosts of the last success stay.
    for (auto [code, connectionIssues, text] : std::vector<std::tuple<int, bool, std::string>>{
             {-1009, true, "No connection"}, {-1001, false, "Failed to refresh"}}) {
        // Both codes are failures, but only -1009 sets connectionIssues and gets the connection
        // text; -1001 gets the general one. The call still answers ok, because the report itself
        // was handled.
        EXPECT_EQ(world.call("drives_discovered_services", {{"driveId", "UUID-A"}, {"errorCode", code}}), kOk);
        auto state = world.hosts->discoveredServicesRefreshStateForDrive("UUID-A");
        ASSERT_TRUE(state && state->error);
        EXPECT_FALSE(state->succeeded);
        EXPECT_EQ(state->connectionIssues, connectionIssues);
        EXPECT_EQ(state->error->domain, "com.orvane.servicediscovery");
        EXPECT_EQ(state->error->code, code);
        EXPECT_EQ(state->error->localizedDescription(), text);
        EXPECT_EQ(world.hosts->discoveredServicesForDrive("UUID-A")->size(), 3u);
    }
    // Two events from the successful report plus one for each of the two failures: a failure
    // changes the refresh state but leaves the three hosts alone.
    EXPECT_EQ(world.discoveredEvents(), 4u);
    // A code beyond the integer range reads as 0 instead of being converted.
    EXPECT_EQ(world.call("drives_discovered_services", {{"driveId", "UUID-A"}, {"errorCode", 1e300}}), kOk);
    // The report still counts as a failure: an error is stored, only with code 0, and one more
    // event follows, 4 + 1 = 5.
    auto huge = world.hosts->discoveredServicesRefreshStateForDrive("UUID-A");
    ASSERT_TRUE(huge && huge->error);
    EXPECT_EQ(huge->error->code, 0);
    EXPECT_EQ(world.discoveredEvents(), 5u);
    // A drive never reported answers a fresh success, not stored.
    EXPECT_TRUE(world.hosts->refreshStateForDrive(*Drive::make("X", "UUID-X", "", "", "", "", "", "", "", std::nullopt)).succeeded);
    // Asking for the state of UUID-X just above must not have created an entry for it.
    EXPECT_FALSE(world.hosts->discoveredServicesRefreshStateForDrive("UUID-X"));

    world.hosts->refreshHostsForDrive(*world.drive);
    EXPECT_EQ(world.takePublished().back(), (std::pair<std::string, nlohmann::json>{"drives_refresh_hosts", {{"driveId", "UUID-A"}}}));
}

// A drive has at most one pending switch. Its completion is called once, with true only if the
// report says the switch worked and names the requested URL.
TEST(DriveHosts, AHostSwitchCompletesOnceWithWhetherTheRequestedHostWasReached)
{
    HostsWorld world;
    std::vector<bool> answers;
    world.hosts->connectToHost(HostEntry{"Box", "https://box.lan", 1, 0, 1}, *world.drive, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(world.takePublished(), (std::vector<std::pair<std::string, nlohmann::json>>{
                                         {"drives_change_host", {{"driveId", "UUID-A"}, {"host", "https://box.lan"}}}}));
    // The daemon ended on another URL: false; a second report changes nothing.
    EXPECT_EQ(world.call("drives_switching_backend_status", {{"driveId", "UUID-A"}, {"baseURL", "https://other.lan"}, {"status", true}}), kOk);
    // This report would match the request, but the one before has already used it up, so no second
    // answer is added.
    EXPECT_EQ(world.call("drives_switching_backend_status", {{"driveId", "UUID-A"}, {"baseURL", "https://box.lan"}, {"status", true}}), kOk);
    // The answers are read without any wait, so a completion must have run by the time the call
    // returns.
    EXPECT_EQ(answers, (std::vector<bool>{false}));

    // A replaced request hears false at once; the newer one succeeds on its URL.
    world.hosts->connectToHost(HostEntry{"Box", "https://box.lan", 1, 0, 1}, *world.drive, [&](bool ok) { answers.push_back(ok); });
    // Starting this switch calls the Box completion with false before any report arrives. The
    // Cloud report then adds true, which makes false, false, true together with the first answer.
    world.hosts->connectToHost(HostEntry{"Cloud", "https://acme.example.com", 0, 0, 1}, *world.drive,
                               [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(world.call("drives_switching_backend_status", {{"driveId", "UUID-A"}, {"baseURL", "https://acme.example.com"}, {"status", true}}), kOk);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    // A failed switch on the requested URL is false too.
    world.hosts->connectToHost(HostEntry{"Box", "https://box.lan", 1, 0, 1}, *world.drive, [&](bool ok) { answers.push_back(ok); });
    // The URL matches here but the status is false; both have to hold for a true answer.
    world.call("drives_switching_backend_status", {{"driveId", "UUID-A"}, {"baseURL", "https://box.lan"}, {"status", false}});
    EXPECT_EQ(answers.back(), false);

    // A completion may start the next switch at once.
    world.hosts->connectToHost(HostEntry{"Box", "https://box.lan", 1, 0, 1}, *world.drive, [&](bool ok) {
        answers.push_back(ok);
        // Starts a new switch from inside the completion of the old one. The hosts object must
        // therefore have dropped the finished request, and released any non-recursive lock, before
        // it calls out; otherwise the new request could be lost or the call could deadlock.
        world.hosts->connectToHost(HostEntry{"Cloud", "https://acme.example.com", 0, 0, 1}, *world.drive,
                                   [&](bool again) { answers.push_back(again); });
    });
    world.call("drives_switching_backend_status", {{"driveId", "UUID-A"}, {"baseURL", "https://box.lan"}, {"status", true}});
    world.call("drives_switching_backend_status", {{"driveId", "UUID-A"}, {"baseURL", "https://acme.example.com"}, {"status", true}});
    // The last two values come from the nested case: true for Box, then true for the Cloud switch
    // started in its completion. The fourth is the failed switch.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, false, true, true}));
}

TEST(DriveHosts, ApplianceSyncedFoldersAreKeptPerDriveAndEveryChangeIsPublished)
{
    HostsWorld world;
    EXPECT_EQ(world.call("drives_load_vortiq_synced_folders", {{"driveId", "UUID-A"}}),
              (nlohmann::json{{"driveId", "UUID-A"}, {"folders", nlohmann::json::array()}}));
    // A missing driveId is read as an empty string and echoed back with an empty list, not
    // answered with an error.
    EXPECT_EQ(world.call("drives_load_vortiq_synced_folders", nlohmann::json::object()),
              (nlohmann::json{{"driveId", ""}, {"folders", nlohmann::json::array()}}));

    // "/Projects2" is there to tell a real parent folder from a shared text prefix: it must
    // survive when "/Projects" is added later.
    EXPECT_EQ(world.call("drives_update_vortiq_synced_folders", {{"driveId", "UUID-A"}, {"added", {"/Projects/a", "/Team", "/Projects2"}}}), kOk);
    // A folder above a synced one replaces it; one already there changes nothing but is still published.
    EXPECT_EQ(world.call("drives_update_vortiq_synced_folders",
                         {{"driveId", "UUID-A"}, {"added", {"/Projects", "/Team"}}, {"removed", {"/Nowhere"}}}),
              kOk);
    auto published = world.takePublished();
    // The first call gives one message and the second gives two. That fits one message per
    // non-empty list: the first call has only added folders, the second has added and removed
    // ones.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].second, (nlohmann::json{{"driveId", "UUID-A"}, {"removed", nlohmann::json::array()}, {"added", {"/Projects/a", "/Team", "/Projects2"}}}));
    // "/Team" is left out because it was already synced. "/Projects/a" drops out of the set
    // without being named under removed, so a receiver has to infer that from the added parent.
    EXPECT_EQ(published[1].second, (nlohmann::json{{"driveId", "UUID-A"}, {"removed", nlohmann::json::array()}, {"added", {"/Projects"}}}));
    // "/Nowhere" was never synced, so nothing is removed, yet a message with two empty lists still
    // goes out.
    EXPECT_EQ(published[2].second, (nlohmann::json{{"driveId", "UUID-A"}, {"removed", nlohmann::json::array()}, {"added", nlohmann::json::array()}}));
    // The folders come back in sorted order, not in the order they were added.
    EXPECT_EQ(world.call("drives_load_vortiq_synced_folders", {{"driveId", "UUID-A"}})["folders"], (nlohmann::json{"/Projects", "/Projects2", "/Team"}));

    // Clearing a drive publishes a single message that names each folder it still had, and leaves
    // an empty set.
    world.hosts->removeVortiqSyncedFolders("UUID-A");
    EXPECT_EQ(world.takePublished(), (std::vector<std::pair<std::string, nlohmann::json>>{
                                         {"drives_vortiq_synced_folders_update",
                                          {{"driveId", "UUID-A"}, {"removed", {"/Projects", "/Projects2", "/Team"}}, {"added", nlohmann::json::array()}}}}));
    EXPECT_TRUE(world.hosts->vortiqSyncedFolders("UUID-A").empty());
    // An empty update publishes nothing.
    world.call("drives_update_vortiq_synced_folders", {{"driveId", "UUID-A"}});
    EXPECT_TRUE(world.takePublished().empty());
}

// One report has to reach four places: the drive in the service, the connection monitor, the
// tracking data and the event bus. The test switches to an appliance that is offline, then back to
// the cloud online, so both flags are seen in both positions.
TEST(DriveHosts, TheSelectedBackendBecomesTheDrivesHostConnectionStateAndTrackedConfiguration)
{
    HostsWorld world;
    // A drive the service doesn't know gets an error status as its reply.
    EXPECT_EQ(world.call("drives_selected_backend_changed", {{"driveId", "UUID-GONE"}, {"baseURL", "https://box.lan"}}),
              (nlohmann::json{{"status", "error"}}));

    EXPECT_EQ(world.call("drives_selected_backend_changed", {{"driveId", "UUID-A"},
                                                             {"baseURL", "https://box.lan"},
                                                             {"friendlyName", "Box"},
                                                             {"isVortiq", true},
                                                             {"isOnline", false}}),
              kOk);
    auto drive = world.service->loadedDrive("UUID-A");
    ASSERT_TRUE(drive && drive->connectedHost);
    // The last two numbers come from the flags: isVortiq true gives 1, and isOnline false also
    // gives 1. On the way back to the cloud both become 0.
    EXPECT_EQ(*drive->connectedHost, (DriveHost{"Box", "https://box.lan", 1, 1}));
    // An offline backend counts as a limited connection for the drive.
    EXPECT_TRUE(world.monitor->hasLimitedConnectionForDriveId("UUID-A"));
    auto configuration = world.tracking->deviceTrackingDataForDrive(*drive)["extendedAttributes"]["configuration"];
    EXPECT_EQ(configuration["connection"]["value"], "Vortiq");
    EXPECT_EQ(configuration["device"]["value"], "box.lan");
    // Drains the queue as discoveredEvents() does, since this count is read from the recorder
    // directly. Only a lower bound is checked, so further updates of the drive don't fail the
    // test.
    world.eventsQueue->sync([] {});
    EXPECT_GE(world.recorder->count<DrivesServiceUpdatedDriveEvent>(), 1u);

    // Back on the cloud and online.
    EXPECT_EQ(world.call("drives_selected_backend_changed", {{"driveId", "UUID-A"},
                                                             {"baseURL", "https://acme.example.com"},
                                                             {"friendlyName", "Cloud"},
                                                             {"isVortiq", false},
                                                             {"isOnline", true}}),
              kOk);
    EXPECT_EQ(*world.service->loadedDrive("UUID-A")->connectedHost, (DriveHost{"Cloud", "https://acme.example.com", 0, 0}));
    EXPECT_TRUE(world.monitor->hasConnectionForDriveId("UUID-A"));
    // The drive passed in was fetched before the switch back, and the tracking data must still
    // give the new connection.
    EXPECT_EQ(world.tracking->deviceTrackingDataForDrive(*drive)["extendedAttributes"]["configuration"]["connection"]["value"], "Cloud");
}
