// The preference, sync, listing, skipped-file, host and configure-drive handlers of the command-line
// service inside a real IPC server, called by a real ZeroMQ client, over small stateful doubles of their
// collaborators: exact replies for each case, the values the handlers store, and the status
// notifications of the long operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "Common/Constants/OVCliCommand.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"
#include "Services/CommandLineService/Handlers/CommandLineDateFormatter.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for the
// negative values a plain char can hold.
std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Drive makeDrive(const std::string& name, const std::string& id, bool mounted, const std::string& startPath = "")
{
    auto drive = Drive::make(name, id, "/mnt/" + name, "", "jo", "https://" + name + ".example", "", "device", startPath, 1);
    drive->mountStatus = mounted;
    return *drive;
}

// Puts the text both in the message and in the localized description, so a reply shows the same
// words whichever of the two it is taken from.
Error failure(const std::string& text)
{
    return Error::make("test", -1, text, {{Error::kLocalizedDescriptionKey, text}});
}

// Drives found by label without regard to case; long operations recorded and completed at once.
class Drives : public CommandLineDriveOperations {
public:
    Expected<std::vector<Drive>> drives() override { return configured; }
    std::vector<CommandLinePendingDrive> pendingDrives() override { return pending; }
    // Compares labels in lower case, so "WORK" finds "Work", and returns a copy that keeps the
    // drive's own spelling. The first match wins.
    std::optional<Drive> driveForLabel(const std::string& label) override
    {
        for (const auto& drive : configured)
            if (lowercased(drive.driveName) == lowercased(label))
                return drive;
        return std::nullopt;
    }
    // The same lookup over the waiting drives. A label can match in both lists, which one of the
    // tests uses to make a drive ambiguous.
    std::optional<CommandLinePendingDrive> pendingDriveForLabel(const std::string& label) override
    {
        for (const auto& drive : pending)
            if (lowercased(drive.driveName) == lowercased(label))
                return drive;
        return std::nullopt;
    }
    // The only drive operation here whose outcome a test can choose, through connectOutcome;
    // disconnecting and removing succeed at once.
    void connect(const Drive& drive, Completion completion) override { finish("connect " + drive.driveID(), connectOutcome, completion); }
    // The reconnect flag becomes part of the recorded text, so a test can tell a temporary
    // disconnection from a final one.
    void disconnect(const Drive& drive, bool reconnect, Completion completion) override
    {
        finish("disconnect " + drive.driveID() + (reconnect ? " reconnect" : ""), std::nullopt, completion);
    }
    // Both removals complete with success and leave no entry in operations.
    void remove(const Drive&, Completion completion) override { completion(std::nullopt); }
    void removePendingDrive(const CommandLinePendingDrive&, Completion completion) override { completion(std::nullopt); }

    std::vector<Drive> configured;
    std::vector<CommandLinePendingDrive> pending;
    // No value means that the connection succeeds.
    std::optional<Error> connectOutcome;
    // One log for the order of steps across two doubles: Configuration::save() appends to it as
    // well.
    std::vector<std::string> operations;

private:
    // Records before it completes, because the completion may start the next operation before it
    // returns. In the other order a chain of disconnect, save and connect would be logged
    // backwards.
    void finish(std::string operation, const std::optional<Error>& outcome, const Completion& completion)
    {
        operations.push_back(std::move(operation));
        completion(outcome);
    }
};

class Preferences : public CommandLinePreferences {
public:
    bool isDebugLogLevelEnabled() override { return debug; }
    void updateDebugLogLevel(bool enabled) override { debug = enabled; }
    OVProxySettings proxySettings() override { return proxy; }
    void updateProxySettings(const OVProxySettings& settings) override { proxy = settings; }
    OVBandwidthThrottling bandwidthThrottling() override { return limits; }
    void updateBandwidthThrottling(const OVBandwidthThrottling& throttling) override { limits = throttling; }
    // Only counts. The tests use the number to show that an accepted change is announced once and
    // a refused one not at all.
    void updatePreferences() override { ++announced; }
    bool isAutoLaunchEnabled() override { return autoLaunch; }
    // With a refusal set, the function returns before the assignment, so the stored value stays as
    // it was.
    Status updateAutoLaunch(bool enabled) override
    {
        if (autoLaunchRefusal)
            return makeUnexpected(*autoLaunchRefusal);
        autoLaunch = enabled;
        return {};
    }
    bool isDoubleClickCollaborationEnabled() override { return doubleClick; }
    Status updateDoubleClickCollaboration(bool enabled) override
    {
        doubleClick = enabled;
        return {};
    }
    bool showVortiqSyncedIcons() override { return demo; }
    void setShowVortiqSyncedIcons(bool enabled) override { demo = enabled; }
    bool enableCURLlogs() override { return curl; }
    void setEnableCURLlogs(bool enabled) override { curl = enabled; }

    // Auto-launch and double-click start as true and the rest as false, so the tests can switch
    // each in the direction that is visible as a change.
    bool debug = false, autoLaunch = true, doubleClick = true, demo = false, curl = false;
    // Empty address and port stand for settings that were never made; enabling the proxy in this
    // state is refused.
    OVProxySettings proxy{false, "", "", false, "", ""};
    // The starting value of -1 for a limit is shown to the client as an empty text.
    OVBandwidthThrottling limits{-1, -1};
    int announced = 0;
    std::optional<Error> autoLaunchRefusal;
};

// One "openSearch" shortcut that can be disabled and enabled.
class Shortcuts : public CommandLineKeyboardShortcuts {
public:
    // The list is built with an explicit json::array() so that a single shortcut still arrives as
    // a list with one element.
    Expected<json> shortcutsPayload() override
    {
        return json::array({{{"name", "openSearch"}, {"shortcut", "Command+Shift+Space"}, {"status", enabled ? "enabled" : "disabled"}}});
    }
    // Brings the shortcut back to enabled whatever its state and, unlike enable(), does not object
    // if it already is.
    Status reset() override
    {
        ++resets;
        enabled = true;
        return {};
    }
    Status enable(const std::string& name) override { return change(name, true); }
    Status disable(const std::string& name) override { return change(name, false); }
    // The limit of three keys is two modifiers plus the key itself: command, shift and k pass,
    // while command, shift, option and k are refused with nothing registered. The keys are kept as
    // given, in their order and letter case.
    Status registerCustomHotKey(const std::string& name, const std::vector<std::string>& keys) override
    {
        if (keys.size() > 3)
            return makeUnexpected(failure("The number of modifiers should be between 1 and 2"));
        registered.emplace_back(name, keys);
        return {};
    }

    bool enabled = true;
    int resets = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> registered;

private:
    // Looks at the name first and the state second, so an unknown shortcut never gets the
    // "already" texts. Asking for the state it is already in is an error here, not a silent
    // success.
    Status change(const std::string& name, bool enable)
    {
        if (name != "openSearch")
            return makeUnexpected(failure("Unable to find shortcut for given name."));
        if (enabled == enable)
            return makeUnexpected(failure(enable ? "Shortcut already enabled." : "Shortcut already disabled."));
        enabled = enable;
        return {};
    }
};

class Sync : public CommandLineSyncAvailability {
public:
    bool isInterfaceEnabled() override { return interfaceUp; }
    bool isSyncEnabled() override { return syncEnabled; }
    bool isAnyDriveMounted() override { return anyMounted; }
    void setSyncAvailability(bool enabled) override { syncEnabled = enabled; }
    // Three independent switches, all favourable at first, so a test turns off just the condition
    // it wants refused.
    bool interfaceUp = true, syncEnabled = true, anyMounted = true;
};

class Listings : public CommandLineFolderListings {
public:
    // Hands over the complete list, which leaves the selection by drive to the handler, unlike
    // connectedFolders() below.
    Expected<std::vector<CommandLineOfflineFolderEntry>> offlineFolders() override { return offline; }
    // Does the selection itself, by the name in the drive it is given. It also notes which source
    // was asked for, "(all)" standing for none, so a test can see that a refused call never got
    // this far.
    Expected<std::vector<CommandLineConnectedFolderEntry>> connectedFolders(const std::optional<Drive>& source) override
    {
        sources.push_back(source ? source->driveName : "(all)");
        std::vector<CommandLineConnectedFolderEntry> listed;
        for (const auto& entry : connected)
            if (!source || entry.driveName == source->driveName)
                listed.push_back(entry);
        return listed;
    }
    std::vector<CommandLineOfflineFolderEntry> offline;
    std::vector<CommandLineConnectedFolderEntry> connected;
    std::vector<std::string> sources;
};

class Transfers : public CommandLineTransfers {
public:
    Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() override { return skipped; }
    // Keeps the paths alone, which is enough to show which files the handler selected.
    Status retryUploads(const std::vector<CommandLineSkippedFile>& files) override
    {
        for (const auto& file : files)
            retried.push_back(file.path);
        return {};
    }
    // Fails before it records anything. The error's own text is different from the reply the
    // client gets, which shows that it is not passed on.
    Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files) override
    {
        if (migrationFails)
            return makeUnexpected(failure("drive-work failed"));
        for (const auto& file : files)
            migrated.push_back(file.path);
        return {};
    }
    Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() override { return recents; }
    // Takes the drive's id and not its label, so the handler has to resolve the label first;
    // another id has no uploads.
    Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string& driveId) override
    {
        return driveId == "drive-work" ? uploads : std::vector<CommandLineRecentFile>{};
    }

    std::vector<std::vector<CommandLineSkippedFile>> skipped;
    std::vector<std::vector<CommandLineRecentFile>> recents;
    std::vector<CommandLineRecentFile> uploads;
    std::vector<std::string> retried, migrated;
    bool migrationFails = false;
};

class Hosts : public CommandLineHosts {
public:
    // No value means that nothing was discovered for the drive, which the handler answers
    // differently from a list of hosts.
    std::optional<std::vector<CommandLineHostEntry>> discoveredServicesForDrive(const std::string& uuid) override
    {
        if (uuid == "drive-work")
            return discovered;
        return std::nullopt;
    }
    // Completes at once with success for any host except "Broken", so one test can see both
    // outcomes. The name is recorded in either case.
    void connectToHost(const CommandLineHostEntry& host, const Drive&, Completion completion) override
    {
        requested.push_back(host.name);
        completion(host.name != "Broken");
    }
    std::vector<CommandLineHostEntry> discovered;
    std::vector<std::string> requested;
};

class Configuration : public CommandLineDriveConfiguration {
public:
    // The checks run in this order: more than 250 bytes, then a colon, then a name in use.
    // "ARCHIVE" collides for the drive Work, but the drive archive may keep its own name.
    CommandLineLabelValidation validate(const Drive& drive, const std::string& label) override
    {
        if (label.size() > 250)
            return CommandLineLabelValidation::invalidLength;
        if (label.find(':') != std::string::npos)
            return CommandLineLabelValidation::invalidStructure;
        if (lowercased(label) == "archive" && drive.driveName != "archive")
            return CommandLineLabelValidation::exists;
        return CommandLineLabelValidation::valid;
    }
    // Knows a single folder and returns it in the cloud's spelling: "/Projects/" becomes
    // "/Projects". No value inside a successful result means that the path does not exist, which
    // is not the same as a failed lookup.
    Expected<std::optional<std::string>> cloudDirectoryPath(const Drive&, const std::string& path) override
    {
        if (path == "/Projects/")
            return std::optional<std::string>("/Projects");
        return std::optional<std::string>();
    }
    // Writes the values into saved and the step into the log of Drives, then completes with the
    // chosen outcome. Both records are made even if that outcome is an error.
    void save(const Drive& drive, const std::string& label, const std::string& cloudStartPath, Completion completion) override
    {
        saved.push_back(drive.driveID() + " " + label + " " + cloudStartPath);
        drives->operations.push_back("save " + drive.driveID());
        completion(saveOutcome);
    }
    // Has to be set before save() is called, as it is used without a check; SetUp() does so.
    std::shared_ptr<Drives> drives;
    std::vector<std::string> saved;
    std::optional<Error> saveOutcome;
};

class CommandLineHandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cast of the tests: Work is connected, archive is configured but not connected, and
        // Later is still waiting for its setup. Each refusal about a drive's state is provoked
        // with one of the three.
        drives->configured = {makeDrive("Work", "drive-work", true, "/Start"), makeDrive("archive", "drive-archive", false)};
        drives->pending = {{"drive-pending", "Later", "Pending...", "Pending..."}};
        // The same object the service gets, so that saving lands in one log with connecting and
        // disconnecting.
        configuration->drives = drives;
        // Gives the monitor a connected drive, since some handlers refuse to act while offline.
        monitor->setConnectionState(ConnectionState::connected, "drive-work");

        server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::server));
        dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
        DKCommandLineServiceCollaborators collaborators;
        collaborators.connectionMonitor = monitor;
        collaborators.drives = drives;
        collaborators.folderListings = listings;
        collaborators.transfers = transfers;
        collaborators.preferences = preferences;
        collaborators.keyboardShortcuts = shortcuts;
        collaborators.driveConfiguration = configuration;
        collaborators.hosts = hosts;
        collaborators.syncAvailability = sync;
        service = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(dispatcher, collaborators);
        // The service is started before the server, so its handlers are in place by the time a
        // client can reach them.
        ASSERT_TRUE(service->start());
        ASSERT_TRUE(server->startServer());
        client = SyncIPCClient::connect(api, notify);
        ASSERT_TRUE(client);
        bool joined = false;  // the subscriber joins in the background: probes until one arrives
        // Messages published before a ZeroMQ subscriber has joined are lost, so a single probe
        // could vanish and a test would wait in vain for its notification. Up to 200 probes with
        // 50 ms each allow about ten seconds.
        for (int attempt = 0; attempt < 200 && !joined; ++attempt) {
            server->publishNotification(DKIPCTransportGenericNotification("probe", {{"n", attempt}}));
            joined = client->waitForNotification("probe", [](const json&) { return true; }, 50ms).has_value();
        }
        ASSERT_TRUE(joined);
    }

    // A value-returning function cannot use ASSERT, so a missing answer is recorded as a failure
    // and null is returned. The caller's comparison then fails as well, without reading an empty
    // result.
    json reply(const std::string& method, const json& params = json::object())
    {
        auto answer = client->call(method, params);
        EXPECT_TRUE(answer) << method << " got no answer";
        return answer ? answer->document : json();
    }

    struct Case {
        const char* method;
        json params;
        json expected;
    };
    // Sends the cases one after another to the same service and does not reset between them. Many
    // tables rely on this: a show command checks what the set command before it has stored, so
    // their rows cannot be reordered freely.
    void expectReplies(std::initializer_list<Case> cases)
    {
        for (const auto& testCase : cases)
            EXPECT_EQ(reply(testCase.method, testCase.params), testCase.expected) << testCase.method << " " << testCase.params;
    }

    // Declared first because both addresses below are built from its path. As the sockets lie in a
    // temporary folder, tests do not share endpoints.
    TemporaryFolder folder;
    std::string api = "ipc://" + (folder.path() / "api").string();
    std::string notify = "ipc://" + (folder.path() / "notify").string();
    std::shared_ptr<Drives> drives = std::make_shared<Drives>();
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>();
    std::shared_ptr<Shortcuts> shortcuts = std::make_shared<Shortcuts>();
    std::shared_ptr<Sync> sync = std::make_shared<Sync>();
    std::shared_ptr<Listings> listings = std::make_shared<Listings>();
    std::shared_ptr<Transfers> transfers = std::make_shared<Transfers>();
    std::shared_ptr<Hosts> hosts = std::make_shared<Hosts>();
    std::shared_ptr<Configuration> configuration = std::make_shared<Configuration>();
    std::shared_ptr<ConnectionMonitor> monitor = ConnectionMonitor::create();
    // Members are destroyed in reverse order: first the client, then the service, the dispatcher
    // and the server, and only after them the doubles the handlers use. Moving these lines above
    // the doubles would turn that round.
    std::shared_ptr<OrvaneDriveServer> server;
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    std::shared_ptr<DKCommandLineService> service;
    std::shared_ptr<SyncIPCClient> client;
};

// Returns a predicate for waitForNotification() with its own copy of the identifier. The default
// "?" keeps a notification without the field apart from one whose identifier is empty, which some
// tests look for.
auto withIdentifier(const std::string& identifier)
{
    return [identifier](const json& params) { return params.value("commandIdentifier", "?") == identifier; };
}

}  // namespace

TEST_F(CommandLineHandlersTest, ModesAreComparedExactlyAndEchoedAsGiven)
{
    // Each set command is followed by a show command, because the reply echoes the given word even
    // where it was not understood. "DEBUG" therefore selects info, "yes" turns auto-launch off
    // although the reply says yes, and "On" leaves the curl logs off. The double-click switch is
    // more lenient and takes the text "0" and the number 1 as booleans.
    expectReplies({
        {OVCliCommand::setLogsMode, {{"mode", "DEBUG"}}, {{"status", "Successfully enabled info logs"}}},
        {OVCliCommand::showLogsMode, {}, {{"mode", "info"}}},
        {OVCliCommand::setLogsMode, {{"mode", "debug"}}, {{"status", "Successfully enabled debug logs"}}},
        {OVCliCommand::showLogsMode, {}, {{"mode", "debug"}}},
        {OVCliCommand::setAutoLaunchMode, {{"mode", "yes"}}, {{"status", "Successfully set Auto-launch to yes"}}},
        {OVCliCommand::showAutoLaunchMode, {}, {{"mode", "off"}}},
        {OVCliCommand::setAutoLaunchMode, {{"mode", "on"}}, {{"status", "Successfully set Auto-launch to on"}}},
        {OVCliCommand::showAutoLaunchMode, {}, {{"mode", "on"}}},
        {OVCliCommand::setDemoMode, {{"mode", "on"}}, {{"status", "Successfully set demo mode to on"}}},
        {OVCliCommand::showDemoMode, {}, {{"mode", "on"}}},
        {OVCliCommand::setCURLLogs, {{"mode", "On"}}, {{"status", "Successfully set curl logs to On"}}},
        {OVCliCommand::showCURLLogs, {}, {{"mode", "off"}}},
        {OVCliCommand::toggleDoubleClickCollaboration, {{"enable", "0"}},
         {{"status", "Successfully disabled double-click collaboration"}}},
        {OVCliCommand::showDoubleClickCollaboration, {}, {{"enable", false}}},
        {OVCliCommand::toggleDoubleClickCollaboration, {{"enable", 1}},
         {{"status", "Successfully enabled double-click collaboration"}}},
        {OVCliCommand::showDoubleClickCollaboration, {}, {{"enable", true}}},
    });
    // The doubles are checked as well, so the table cannot pass on replies that merely agree with
    // each other.
    EXPECT_TRUE(preferences->debug);
    EXPECT_TRUE(preferences->demo);
    EXPECT_FALSE(preferences->curl);

    // A setting the application cannot apply is refused, and nothing is stored.
    preferences->autoLaunchRefusal = Error::make("test", -1, "Launch at login is not available");
    // The error has no localized description, and its message reaches the client as it is.
    expectReplies({{OVCliCommand::setAutoLaunchMode, {{"mode", "off"}}, {{"error", "Launch at login is not available"}}}});
    EXPECT_TRUE(preferences->autoLaunch);
}

TEST_F(CommandLineHandlersTest, ProxyIsStoredAnnouncedAndShownWithoutItsPassword)
{
    // The port goes in as the number 3128 and comes out as the text "3128". The payload leaves the
    // password out, and for bob, who does not authenticate, it leaves out the user name too.
    expectReplies({
        {OVCliCommand::enableProxy, {{"enable", true}}, {{"error", "Proxy settings are not set"}}},
        {OVCliCommand::setProxy, {{"address", "proxy.lan"}, {"port", 3128}, {"username", "ann"}, {"password", "s3cret"},
                                  {"proxyMode", "enabled"}},
         {{"status", "Successfully set proxy settings"}}},
        {OVCliCommand::showProxy, {},
         {{"payload", {{"enabled", true}, {"address", "proxy.lan"}, {"port", "3128"}, {"username", "ann"}}}}},
        // Without "proxyMode" the stored flag stays; a user name without a password does not authenticate.
        {OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", 8080}, {"username", "bob"}},
         {{"status", "Successfully set proxy settings"}}},
        {OVCliCommand::showProxy, {}, {{"payload", {{"enabled", true}, {"address", "other.lan"}, {"port", "8080"}}}}},
        {OVCliCommand::enableProxy, {{"enable", false}}, {{"status", "Successfully disabled proxy settings"}}},
    });
    // Traces the table to its end: the second call kept the proxy enabled and stored bob without
    // authentication, then the last call cleared the enabled flag and left the other values alone.
    EXPECT_EQ(preferences->proxy, OVProxySettings(false, "other.lan", "8080", false, "bob", ""));
    // Two accepted settings and one disabling make three; the refused enabling at the top
    // announces nothing.
    EXPECT_EQ(preferences->announced, 3);
}

TEST_F(CommandLineHandlersTest, BandwidthLimitsAreZeroMinusOneOrAtLeast25)
{
    const std::string refused = "Speed should be at least 25 KB/s and be a numeric value.";
    // The first two rows put 24 on one side and 25 on the other, so each limit is tested by
    // itself. In the third row 0 would be accepted and only -2 causes the refusal. The empty
    // payload after them shows that no half of a refused pair was stored.
    expectReplies({
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 25}, {"maxDownloadKBps", 24}}, {{"error", refused}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 24}, {"maxDownloadKBps", 25}}, {{"error", refused}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", -2}, {"maxDownloadKBps", 0}}, {{"error", refused}}},
        {OVCliCommand::showMaxBandwidth, {}, {{"payload", {{"maxUploadKBps", ""}, {"maxDownloadKBps", ""}}}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 25}, {"maxDownloadKBps", 300}},
         {{"status", "Successfully set bandwidth throttling"}}},
        {OVCliCommand::showMaxBandwidth, {}, {{"payload", {{"maxUploadKBps", "25"}, {"maxDownloadKBps", "300"}}}}},
        // A whole number given as text counts; a missing limit is refused rather than read as unlimited.
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", "40"}, {"maxDownloadKBps", 300}},
         {{"status", "Successfully set bandwidth throttling"}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", "40"}}, {{"error", refused}}},
        {OVCliCommand::showMaxBandwidth, {}, {{"payload", {{"maxUploadKBps", "40"}, {"maxDownloadKBps", "300"}}}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", -1}, {"maxDownloadKBps", 0}},
         {{"status", "Successfully set bandwidth throttling"}}},
    });
    // Both special values are stored as they are: -1 stays -1 and 0 stays 0, neither being turned
    // into the other.
    EXPECT_EQ(preferences->limits, OVBandwidthThrottling(-1, 0));
    // Seven set commands were sent, of which three were accepted and announced.
    EXPECT_EQ(preferences->announced, 3);
}

// Calls whose parameters are missing, of another kind or out of range are refused before any handler acts
// on them: every value the handlers could change is the same after the whole table as before it.
TEST_F(CommandLineHandlersTest, WronglyTypedCallsAreRefusedAndChangeNothing)
{
    // Starts from values that differ from the defaults, so a handler that wrote an empty setting
    // would be noticed as well as one that wrote the given value.
    preferences->proxy = OVProxySettings(true, "proxy.lan", "3128", true, "ann", "s3cret");
    preferences->limits = OVBandwidthThrottling(100, 200);
    // Files of two drives are waiting, so a command that took a badly typed filter for no filter
    // would retry or move something and show up in the state.
    transfers->skipped = {{{3, "/Work/Docs/big.iso", std::chrono::system_clock::now(), "drive-work", "Work", true}},
                          {{4, "/Other/x", std::chrono::system_clock::now(), "drive-other", "Other", true}}};
    // Flattens what the doubles hold into one JSON value, read anew at each call. The settings are
    // split into their parts, so a failed comparison prints the field that changed. A new value
    // that a handler can change should be added here, or the test will not see it.
    auto state = [&] {
        const auto& proxy = preferences->proxy;
        return json{{"debug", preferences->debug}, {"autoLaunch", preferences->autoLaunch},
                    {"doubleClick", preferences->doubleClick}, {"demo", preferences->demo}, {"curl", preferences->curl},
                    {"proxy", {proxy.proxyEnabled(), proxy.address(), proxy.port(), proxy.requiresAuthentication(),
                               proxy.username(), proxy.password()}},
                    {"limits", {preferences->limits.maxUploadKBps(), preferences->limits.maxDownloadKBps()}},
                    {"announced", preferences->announced}, {"shortcutEnabled", shortcuts->enabled},
                    {"shortcutsRegistered", shortcuts->registered.size()}, {"sync", sync->syncEnabled},
                    {"retried", transfers->retried}, {"migrated", transfers->migrated},
                    {"driveOperations", drives->operations}, {"saved", configuration->saved},
                    {"hostsRequested", hosts->requested}};
    };
    const json before = state();
    const std::string speed = "Speed should be at least 25 KB/s and be a numeric value.";
    // Builds the expected refusal for a value of the wrong kind or out of range; the second
    // argument is the wording for the kind that was wanted.
    const auto invalid = [](const std::string& key, const std::string& expected) {
        return json{{"error", "Invalid parameter \"" + key + "\": expected " + expected}};
    };
    // The expected refusal for an absent key. The table uses it for an explicit null too, so null
    // counts as not given.
    const auto missing = [](const std::string& key) { return json{{"error", "Missing parameter \"" + key + "\""}}; };
    // Each row has one thing wrong, apart from the first, where the missing address is reported
    // before the port. For ports, 1e300 fits no integer and 70000 exceeds 65535. The bandwidth
    // command answers with one text whatever is wrong, be it a missing limit, a word, an array or
    // the fraction 50.5. The last row sends an array as the whole set of parameters, which is
    // refused before any key is looked up.
    expectReplies({
        {OVCliCommand::setProxy, {{"host", 1}, {"port", "x"}}, missing("address")},
        {OVCliCommand::setProxy, {{"address", 1}, {"port", 8080}}, invalid("address", "a text")},
        {OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", "x"}}, invalid("port", "an integer from 1 to 65535")},
        {OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", 1e300}}, invalid("port", "an integer from 1 to 65535")},
        {OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", 70000}}, invalid("port", "an integer from 1 to 65535")},
        {OVCliCommand::setProxy, {{"address", "other.lan"}}, missing("port")},
        {OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", 8080}, {"username", 5}, {"password", "p"}},
         invalid("username", "a text")},
        {OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", 8080}, {"proxyMode", true}}, invalid("proxyMode", "a text")},
        {OVCliCommand::setMaxBandwidth, json::object(), {{"error", speed}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 50}}, {{"error", speed}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 1e300}, {"maxDownloadKBps", 50}}, {{"error", speed}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 50}, {"maxDownloadKBps", "fast"}}, {{"error", speed}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", 50.5}, {"maxDownloadKBps", 50}}, {{"error", speed}}},
        {OVCliCommand::setMaxBandwidth, {{"maxUploadKBps", json::array({50})}, {"maxDownloadKBps", 50}}, {{"error", speed}}},
        {OVCliCommand::setLogsMode, json::object(), missing("mode")},
        {OVCliCommand::setLogsMode, {{"mode", 1}}, invalid("mode", "a text")},
        {OVCliCommand::setAutoLaunchMode, {{"mode", false}}, invalid("mode", "a text")},
        {OVCliCommand::setDemoMode, {{"mode", json::object()}}, invalid("mode", "a text")},
        {OVCliCommand::setCURLLogs, {{"mode", nullptr}}, missing("mode")},
        {OVCliCommand::enableProxy, json::object(), missing("enable")},
        {OVCliCommand::toggleDoubleClickCollaboration, {{"enable", json::array()}}, invalid("enable", "a boolean")},
        {OVCliCommand::disableSync, json::object(), missing("enable")},
        {OVCliCommand::disableKeyboardShortcut, {{"shortcutName", "openSearch"}}, missing("enable")},
        {OVCliCommand::setKeyboardShortcut, {{"shortcutName", "openSearch"}, {"keys", "command+k"}},
         invalid("keys", "an array of texts")},
        {OVCliCommand::setKeyboardShortcut, {{"shortcutName", "openSearch"}, {"keys", {"command", 7}}},
         invalid("keys", "an array of texts")},
        // A drive name or path of another kind is not read as "every drive" or "every path".
        {OVCliCommand::ignoreSkippedFiles, {{"driveName", 1}}, invalid("driveName", "a text")},
        {OVCliCommand::ignoreSkippedFiles, {{"path", json::object()}}, invalid("path", "a text")},
        {OVCliCommand::retrySkippedFiles, {{"driveName", "Work"}, {"path", 3}}, invalid("path", "a text")},
        {OVCliCommand::configureDrive, {{"driveName", "Work"}, {"cloudStartPath", 5}}, invalid("cloudStartPath", "a text")},
        {OVCliCommand::configureDrive, {{"driveName", "Work"}, {"newDriveName", json::array()}}, invalid("newDriveName", "a text")},
        {OVCliCommand::connectDrive, {{"driveName", "archive"}, {"commandIdentifier", 9}}, invalid("commandIdentifier", "a text")},
        {OVCliCommand::disconnectDrive, {{"driveName", true}}, invalid("driveName", "a text")},
        {OVCliCommand::connectHost, {{"driveName", "Work"}, {"hostName", 2}}, invalid("hostName", "a text")},
        {OVCliCommand::setProxy, json::array({"other.lan", 8080}), {{"error", "Invalid parameters: expected an object"}}},
    });
    // One comparison after the whole table is enough, because a change made by any row would still
    // be there, unless another row undid it.
    EXPECT_EQ(state(), before);
    // The same calls with fitting parameters do change the settings.
    expectReplies({{OVCliCommand::setProxy, {{"address", "other.lan"}, {"port", "8080"}}, {{"status", "Successfully set proxy settings"}}}});
    // The counterpart to the table: without an accepted call the comparison above would also hold
    // for handlers that never store anything. It shows too that a port given as text is accepted.
    EXPECT_EQ(preferences->proxy.address(), "other.lan");
    EXPECT_EQ(preferences->proxy.port(), "8080");
}

TEST_F(CommandLineHandlersTest, KeyboardShortcutsAnswerWithTheManagersTexts)
{
    // One command both disables and enables, depending on its "enable" value, which may be the
    // text "true". The second row repeats the first to get the "already" refusal, and the third
    // finds the shortcut disabled and so succeeds.
    expectReplies({
        {OVCliCommand::listKeyboardShortcuts, {},
         {{"payload", json::array({{{"name", "openSearch"}, {"shortcut", "Command+Shift+Space"}, {"status", "enabled"}}})}}},
        {OVCliCommand::disableKeyboardShortcut, {{"shortcutName", "openSearch"}, {"enable", false}},
         {{"status", "Shortcut disabled successfully"}}},
        {OVCliCommand::disableKeyboardShortcut, {{"shortcutName", "openSearch"}, {"enable", false}},
         {{"error", "Shortcut already disabled."}}},
        {OVCliCommand::disableKeyboardShortcut, {{"shortcutName", "openSearch"}, {"enable", "true"}},
         {{"status", "Shortcut enabled successfully."}}},
        {OVCliCommand::disableKeyboardShortcut, {{"shortcutName", "nope"}, {"enable", true}},
         {{"error", "Unable to find shortcut for given name."}}},
        {OVCliCommand::setKeyboardShortcut, {{"shortcutName", "openSearch"}, {"keys", {"command", "SHIFT", "k"}}},
         {{"status", "Succesfully registered a new shortcut"}}},
        {OVCliCommand::setKeyboardShortcut, {{"shortcutName", "openSearch"}, {"keys", {"command", "shift", "option", "k"}}},
         {{"error", "The number of modifiers should be between 1 and 2"}}},
        {OVCliCommand::resetKeyboardShortcuts, {}, {{"status", "Shortcuts reset successfully"}}},
    });
    // Two registrations were sent; the one with three modifiers left nothing behind.
    ASSERT_EQ(shortcuts->registered.size(), 1u);
    // The handler passes the keys on without changing their case or order.
    EXPECT_EQ(shortcuts->registered[0].second, (std::vector<std::string>{"command", "SHIFT", "k"}));
    EXPECT_EQ(shortcuts->resets, 1);
}

TEST_F(CommandLineHandlersTest, SyncChangesNeedAnInterfaceAndAMountedDrive)
{
    // Even switching sync on is refused while no drive is connected, although it already is on.
    sync->anyMounted = false;
    expectReplies({{OVCliCommand::disableSync, {{"enable", true}},
                    {{"error", "You need at least one drive connected to change sync state"}}}});
    // Now both conditions fail and the answer is about the Internet connection, so the interface
    // is checked before the drives.
    sync->interfaceUp = false;
    expectReplies({{OVCliCommand::disableSync, {{"enable", false}}, {{"error", "You need Internet connection to change sync state"}}}});
    // Neither refused call touched the setting.
    EXPECT_TRUE(sync->syncEnabled);
    sync->interfaceUp = sync->anyMounted = true;
    // Despite its name the command sets either state, and the show command after each step
    // confirms that the change was stored.
    expectReplies({
        {OVCliCommand::disableSync, {{"enable", false}}, {{"status", "Successfully disabled sync"}}},
        {OVCliCommand::showSyncState, {}, {{"state", "disabled"}}},
        {OVCliCommand::disableSync, {{"enable", true}}, {{"status", "Successfully enabled sync"}}},
        {OVCliCommand::showSyncState, {}, {{"state", "enabled"}}},
    });
}

// Every command that names a drive finds it the same way (the label in any letter case) and answers the
// same refusal for the same state: an unknown label, a drive that waits for its first login ("later"),
// a drive that is not connected ("archive").
TEST_F(CommandLineHandlersTest, DriveCommandsAnswerOneRefusalPerDriveState)
{
    // The four texts fall into two families: listings say that no such drive exists, whereas
    // commands that act on a drive say that it cannot be found or needs further configuration.
    const json noSuchDrive = {{"error", "No such drive exists"}};
    const json notConnected = {{"error", "Drive is not connected."}};
    const json notFound = {{"error", "Unable to find drive for given drive label."}};
    const json pending = {{"error", "Drive requires further configuration before it can be operated on."}};
    // The waiting drive LATER does not exist for the folder listing, but connecting and
    // configuring recognise it and answer with the pending text. For archive the listings say that
    // it is not connected, while disconnecting has a text of its own. The labels are written in
    // capitals to show that the lookup ignores case.
    expectReplies({
        {OVCliCommand::listOfflineFolders, {{"driveName", "nope"}}, noSuchDrive},
        {OVCliCommand::listOfflineFolders, {{"driveName", "LATER"}}, noSuchDrive},
        {OVCliCommand::listOfflineFolders, {{"driveName", "ARCHIVE"}}, notConnected},
        {OVCliCommand::listConnectedFolders, {{"driveName", "nope"}}, noSuchDrive},
        {OVCliCommand::listConnectedFolders, {{"driveName", "ARCHIVE"}}, notConnected},
        {OVCliCommand::listRecentlyUploaded, {{"driveName", "nope"}}, noSuchDrive},
        {OVCliCommand::listRecentlyUploaded, {{"driveName", "ARCHIVE"}}, notConnected},
        {OVCliCommand::listFileProgresses, {{"driveName", "nope"}}, noSuchDrive},
        {OVCliCommand::listFileProgresses, {{"driveName", "ARCHIVE"}}, notConnected},
        {OVCliCommand::listSkippedFiles, {{"driveName", "nope"}}, noSuchDrive},
        {OVCliCommand::listSkippedFiles, {{"driveName", "ARCHIVE"}}, notConnected},
        {OVCliCommand::connectDrive, {{"driveName", "nope"}}, notFound},
        {OVCliCommand::connectDrive, {{"driveName", "LATER"}}, pending},
        {OVCliCommand::disconnectDrive, {{"driveName", "ARCHIVE"}}, {{"error", "Drive already disconnected"}}},
        {OVCliCommand::configureDrive, {{"driveName", "nope"}}, notFound},
        {OVCliCommand::configureDrive, {{"driveName", "LATER"}}, pending},
        {OVCliCommand::removeDrive, {{"driveName", "nope"}}, notFound},
        {OVCliCommand::subscribePath, {{"driveName", "nope"}, {"path", "/Docs"}}, noSuchDrive},
        {OVCliCommand::addConnectedFolder, {{"driveName", "nope"}, {"localPath", "/l"}, {"cloudPath", "/c"}}, noSuchDrive},
    });
    // None of the refused commands reached the point of connecting, disconnecting or saving.
    EXPECT_TRUE(drives->operations.empty());
}

TEST_F(CommandLineHandlersTest, FolderListingsCheckTheDriveAndFilterByItsExactName)
{
    // The last number of an offline entry is its status: 3 is shown as "Partially synced", and 7
    // has no text and becomes "Unknown status".
    listings->offline = {{"Work", "/Docs", 2048, 7}, {"Other", "/O", 10, 0}, {"Work", "/Half", 5, 3}};
    listings->connected = {{"Work", "/home/jo/a", "/A/", 300}, {"Other", "/home/jo/b", "/B/", 20}};
    json workFolders = {{"payload",
                         {{{"driveName", "Work"}, {"path", "/Docs"}, {"size", 2048}, {"status", "Unknown status"}},
                          {{"driveName", "Work"}, {"path", "/Half"}, {"size", 5}, {"status", "Partially synced"}}}}};
    // The two listings treat the label differently. For offline folders the label as typed is
    // compared with the entries, so "WORK" passes the drive check and then matches nothing. For
    // connected folders the drive that was found is handed on, so "work" still lists the entries
    // of Work.
    expectReplies({
        {OVCliCommand::listOfflineFolders, {{"driveName", "Work"}}, workFolders},
        // The drive is found without regard to case, but entries are kept by the exact name.
        {OVCliCommand::listOfflineFolders, {{"driveName", "WORK"}}, {{"payload", json::array()}}},
        {OVCliCommand::listOfflineFolders, {{"driveName", "archive"}}, {{"error", "Drive is not connected."}}},
        {OVCliCommand::listOfflineFolders, {{"driveName", "nope"}}, {{"error", "No such drive exists"}}},
        {OVCliCommand::listConnectedFolders, {{"driveName", "work"}},
         {{"payload", {{{"driveName", "Work"}, {"localPath", "/home/jo/a"}, {"cloudPath", "/A/"}, {"size", 300}}}}}},
        {OVCliCommand::listConnectedFolders, {{"driveName", "archive"}}, {{"error", "Drive is not connected."}}},
    });
    // Without a drive name the entries of all drives are listed, even those of Other, which is not
    // among the configured drives.
    EXPECT_EQ(reply(OVCliCommand::listOfflineFolders)["payload"].size(), 3u);
    // This call is also the one that adds "(all)" to the sources. The refused call for archive
    // added nothing, so the list checked below has two elements and not three.
    EXPECT_EQ(reply(OVCliCommand::listConnectedFolders)["payload"].size(), 2u);
    // Each call names its own source drive: none after one drive's listing.
    EXPECT_EQ(listings->sources, (std::vector<std::string>{"Work", "(all)"}));
}

TEST_F(CommandLineHandlersTest, SkippedFilesAreSelectedByDriveNameAndWholePathComponents)
{
    // A fixed moment, so the expected timestamps do not depend on when the test runs.
    auto at = std::chrono::system_clock::from_time_t(1700000000);
    // The first number is the reason: 3 has a text, 99 does not. The files come in one list per
    // drive, and the two under Work lie in folders whose names share a beginning.
    transfers->skipped = {{{3, "/Work/Docs/big.iso", at, "drive-work", "Work", true},
                           {99, "/Work/Docs2/odd.bin", at, "drive-work", "Work", false}},
                          {{4, "/Other/x", at, "drive-other", "Other", true}}};
    // The lists of the drives are joined into one payload of three entries, in the order given.
    auto listed = reply(OVCliCommand::listSkippedFiles);
    ASSERT_EQ(listed["payload"].size(), 3u) << listed;
    // The expected timestamp comes from the handlers' own formatter, so the check does not depend
    // on the time zone of the machine.
    EXPECT_EQ(listed["payload"][0], (json{{"driveName", "Work"}, {"path", "/Work/Docs/big.iso"}, {"origin", "online"},
                                          {"reason", "File is too large"},
                                          {"timestamp", CommandLineDateFormatter::string(at)}}));
    EXPECT_EQ(listed["payload"][1]["reason"], "Unknown reason");  // not another reason's text
    EXPECT_EQ(listed["payload"][1]["origin"], "offline");

    // "WORK" is found as a drive, yet the files are selected by the exact name, so the listing is
    // empty and the retry has nothing to do. An ignore command without a drive name selects by
    // path alone and finds the file of another drive.
    expectReplies({
        {OVCliCommand::listSkippedFiles, {{"driveName", "archive"}}, {{"error", "Drive is not connected."}}},
        {OVCliCommand::listSkippedFiles, {{"driveName", "WORK"}}, {{"payload", json::array()}}},
        {OVCliCommand::retrySkippedFiles, {{"driveName", "nope"}}, {{"error", "No such drive exists"}}},
        {OVCliCommand::retrySkippedFiles, {{"driveName", "WORK"}}, {{"error", "No skipped files to retry"}}},
        // "/Work/Docs" selects the file in Docs, not the one in Docs2.
        {OVCliCommand::retrySkippedFiles, {{"driveName", "Work"}, {"path", "/Work/Docs"}},
         {{"status", "Successfully run retry upload for files"}}},
        {OVCliCommand::ignoreSkippedFiles, {{"path", "/Nothing/Here"}}, {{"error", "No skipped files to ignore"}}},
        {OVCliCommand::ignoreSkippedFiles, {{"path", "/Other"}}, {{"status", "Successfully moved files"}}},
    });
    // One path in each list: the selection by folder did not take in Docs2, and moving /Other did
    // not touch the files of Work.
    EXPECT_EQ(transfers->retried, (std::vector<std::string>{"/Work/Docs/big.iso"}));
    EXPECT_EQ(transfers->migrated, (std::vector<std::string>{"/Other/x"}));

    transfers->migrationFails = true;
    // The client gets a general text and not the message of the underlying error, "drive-work
    // failed".
    expectReplies({{OVCliCommand::ignoreSkippedFiles, {{"driveName", "Work"}}, {{"error", "Unable to move files."}}}});
    // Offline: refused before any drive or path check.
    monitor->setInterfaceAvailabilityWithState(false);
    // The drive name is unknown on purpose: online this call is answered with "No such drive
    // exists", so the other text proves that the connection is checked first.
    expectReplies({{OVCliCommand::retrySkippedFiles, {{"driveName", "nope"}}, {{"error", "You need Internet connection to retry upload"}}}});
}

TEST_F(CommandLineHandlersTest, RecentFilesLeaveOutTransfersAndProgressesNeedADrive)
{
    auto at = std::chrono::system_clock::from_time_t(1700000000);
    // The second flag of an entry marks a running transfer: /up and /busy.txt have it and are left
    // out, /done.txt and /other.txt do not. The first flag decides whether the origin is shown as
    // online.
    transfers->recents = {{{"/up", at, "Work", true, true, 0.5}},
                          {{"/done.txt", at, "Work", true, false, 1}, {"/busy.txt", at, "Work", true, true, 0.2},
                           {"/other.txt", at, "Other", false, false, 1}}};
    transfers->uploads = {{"/big.iso", at, "Work", true, true, 0.25}};
    auto stamp = CommandLineDateFormatter::string(at);
    // For progresses a missing drive name is no error but gives an empty list. The upload is found
    // through the id of the drive, while the payload repeats the label as the client typed it,
    // "work".
    expectReplies({
        {OVCliCommand::listRecentlyUploaded, {{"driveName", "Work"}},
         {{"payload", {{{"driveName", "Work"}, {"path", "/done.txt"}, {"origin", "online"}, {"timestamp", stamp}}}}}},
        {OVCliCommand::listRecentlyUploaded, {{"driveName", "archive"}}, {{"error", "Drive is not connected."}}},
        {OVCliCommand::listFileProgresses, {}, {{"payload", json::array()}}},
        {OVCliCommand::listFileProgresses, {{"driveName", "work"}},
         {{"payload", {{{"driveName", "work"}, {"path", "/big.iso"}, {"timestamp", stamp}, {"progress", 0.25}}}}}},
        {OVCliCommand::listFileProgresses, {{"driveName", "nope"}}, {{"error", "No such drive exists"}}},
    });
    // Over all drives two finished files remain, /done.txt and /other.txt.
    EXPECT_EQ(reply(OVCliCommand::listRecentlyUploaded)["payload"].size(), 2u);
    // A pending drive with the same label makes the drive ambiguous.
    drives->pending.push_back({"drive-second", "work", "Pending...", "Pending..."});
    // The configured drive Work is still there and connected, but the waiting drive of the same
    // label takes precedence.
    expectReplies({{OVCliCommand::listFileProgresses, {{"driveName", "Work"}},
                    {{"error", "Drive requires further configuration before it can be operated on."}}}});
}

TEST_F(CommandLineHandlersTest, HostsAreSortedAndASwitchIsReportedByNotification)
{
    // The fourth value of a host is its state and the last its latency, which may be unknown. Slow
    // stands before Fast on purpose, so that the order of the input cannot pass for the sorted
    // one, and 9 is a state without a text.
    hosts->discovered = {{"Slow", "https://slow", 1, 0, 30.0}, {"Fast", "https://fast", 1, 0, 10.0},
                         {"Offline", "https://offline", 1, 1, 5.0}, {"Unreachable", "https://unreachable", 1, 2, std::nullopt},
                         {"Broken", "https://broken", 1, 3, std::nullopt}, {"Strange", "https://strange", 1, 9, std::nullopt}};
    // Work already uses Fast, so a request for that host below has to be refused.
    drives->configured[0].connectedHost = DriveHost{"Fast", "https://fast", 1, 0};
    auto listed = reply(OVCliCommand::listHosts, {{"driveName", "Work"}});
    std::vector<std::string> names;
    for (const auto& host : listed["payload"])
        names.push_back(host["name"]);
    // The state comes first and the latency second: Fast with 10 precedes Slow with 30, but
    // Offline follows both although its 5 is the lowest latency.
    EXPECT_EQ(names, (std::vector<std::string>{"Fast", "Slow", "Offline", "Unreachable", "Broken", "Strange"})) << listed;
    EXPECT_EQ(listed["payload"][5]["status"], "Unknown status");
    EXPECT_EQ(listed["payload"][2], (json{{"name", "Offline"}, {"url", "https://offline"}, {"status", "Available Offline"}, {"latency", 5.0}}));
    // An unknown latency is left out of the entry and not sent as null or 0.
    EXPECT_FALSE(listed["payload"][3].contains("latency"));

    // Here the drive label and the host name both have to match exactly: "work" and "slow" are
    // refused although Work and Slow exist. The reply to an accepted request says only that
    // connecting has begun, even for Broken, whose failure follows as a notification.
    expectReplies({
        // Nothing discovered for the drive: the cloud connection alone.
        {OVCliCommand::listHosts, {{"driveName", "archive"}},
         {{"payload", {{{"name", "Cloud Connection"}, {"url", "https://archive.example"}, {"status", "Available Online"}}}}}},
        {OVCliCommand::listHosts, {{"driveName", "work"}}, {{"error", "No drive with name work"}}},
        {OVCliCommand::connectHost, {{"driveName", "Work"}, {"hostName", "Fast"}}, {{"error", "Already connected to host with name Fast"}}},
        {OVCliCommand::connectHost, {{"driveName", "Work"}, {"hostName", "slow"}}, {{"error", "Host with name slow is not available"}}},
        {OVCliCommand::connectHost, {{"driveName", "Work"}, {"hostName", "Slow"}, {"commandIdentifier", "h1"}}, {{"status", "Connecting host"}}},
        {OVCliCommand::connectHost, {{"driveName", "Work"}, {"hostName", "Broken"}}, {{"status", "Connecting host"}}},
    });
    auto switched = client->waitForNotification(OVCliCommand::hostConnectionStatus, withIdentifier("h1"));
    ASSERT_TRUE(switched);
    EXPECT_EQ(*switched, (json{{"commandIdentifier", "h1"}, {"status", "Successfully connected to host Slow"}}));
    // The request for Broken had no identifier, so its notification carries an empty one. The
    // field is still present, which the predicate requires.
    auto failed = client->waitForNotification(OVCliCommand::hostConnectionStatus, withIdentifier(""));
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, (json{{"commandIdentifier", ""}, {"error", "Unable to connect to host"}}));
    // The refused requests for Fast and "slow" never reached the hosts.
    EXPECT_EQ(hosts->requested, (std::vector<std::string>{"Slow", "Broken"}));
}

TEST_F(CommandLineHandlersTest, ConfigureDriveRefusesBadValuesAndPublishesOneOutcome)
{
    // Each row fails at another check: the waiting drive, the unknown drive, 251 letters where 250
    // are allowed, a colon, a name taken by another drive in other letters, and a folder the cloud
    // does not have.
    expectReplies({
        {OVCliCommand::configureDrive, {{"driveName", "later"}}, {{"error", "Drive requires further configuration before it can be operated on."}}},
        {OVCliCommand::configureDrive, {{"driveName", "nope"}}, {{"error", "Unable to find drive for given drive label."}}},
        {OVCliCommand::configureDrive, {{"driveName", "Work"}, {"newDriveName", std::string(251, 'x')}}, {{"error", "Drive name is too long"}}},
        {OVCliCommand::configureDrive, {{"driveName", "Work"}, {"newDriveName", "a:b"}}, {{"error", "Drive name has invalid characters"}}},
        {OVCliCommand::configureDrive, {{"driveName", "Work"}, {"newDriveName", "ARCHIVE"}}, {{"error", "Drive label is already in use"}}},
        {OVCliCommand::configureDrive, {{"driveName", "Work"}, {"cloudStartPath", "/Missing"}}, {{"error", "Cloud start path does not exist."}}},
    });
    // A connected drive must not be disconnected for a change that is then refused, so the values
    // are checked before the first step.
    EXPECT_TRUE(drives->operations.empty());

    // A mounted drive is disconnected, saved and connected again; the cloud's spelling of the path is kept.
    expectReplies({{OVCliCommand::configureDrive,
                    {{"driveName", "work"}, {"newDriveName", "Job"}, {"cloudStartPath", "/Projects/"}, {"commandIdentifier", "k1"}},
                    {{"status", "Configuring drive."}}}});
    // The reply only confirms the start; the result comes later, under the identifier given in the
    // call.
    auto updated = client->waitForNotification(OVCliCommand::driveConfigurationStatus, withIdentifier("k1"));
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["status"], "Drive updated successfully");
    // The order matters: the drive is saved while disconnected and connected again only
    // afterwards. The first step carries the reconnect flag.
    EXPECT_EQ(drives->operations, (std::vector<std::string>{"disconnect drive-work reconnect", "save drive-work", "connect drive-work"}));

    // Only "driveName": the label (the drive's own spelling) and start path stay, and the drive is saved.
    expectReplies({{OVCliCommand::configureDrive, {{"driveName", "ARCHIVE"}, {"commandIdentifier", "k2"}}, {{"status", "Configuring drive."}}}});
    ASSERT_TRUE(client->waitForNotification(OVCliCommand::driveConfigurationStatus, withIdentifier("k2")));
    // The entry ends in a space because the start path after it is empty.
    EXPECT_EQ(configuration->saved.back(), "drive-archive archive ");

    // A failed reconnection and a failed save each publish exactly one notification, with the error.
    drives->connectOutcome = Error::make("test", 1, "");
    // The drive is still called Work and still counts as mounted, because the doubles record the
    // earlier save and disconnection without changing the list. The new run therefore goes through
    // to the connection, which now fails.
    expectReplies({{OVCliCommand::configureDrive, {{"driveName", "Work"}, {"commandIdentifier", "k3"}}, {{"status", "Configuring drive."}}}});
    auto reconnectFailed = client->waitForNotification(OVCliCommand::driveConfigurationStatus, withIdentifier("k3"));
    ASSERT_TRUE(reconnectFailed);
    // The error was made with an empty text, so the client gets a general one instead of an empty
    // message.
    EXPECT_EQ(*reconnectFailed, (json{{"commandIdentifier", "k3"}, {"error", "Unknown error occurred"}}));
    // The connection is still set to fail, so the text expected below also shows that it is the
    // save error that is reported.
    configuration->saveOutcome = Error::make("test", 2, "Unable to get token for drive");
    expectReplies({{OVCliCommand::configureDrive, {{"driveName", "archive"}}, {{"status", "Configuring drive."}}}});
    auto saveFailed = client->waitForNotification(OVCliCommand::driveConfigurationStatus, withIdentifier(""));
    ASSERT_TRUE(saveFailed);
    EXPECT_EQ((*saveFailed)["error"], "Unable to get token for drive");
    // One notification for each accepted call, k1, k2, k3 and the one without an identifier. The
    // six refused calls at the start published none.
    EXPECT_EQ(client->notificationCount(OVCliCommand::driveConfigurationStatus), 4u);
}
