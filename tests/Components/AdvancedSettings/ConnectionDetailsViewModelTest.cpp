// The connection-details page's model and rows: which host counts as connected, when "Connect" is
// offered, the one-time manual-connection confirmation, refreshes that drop pending connections, late
// switch answers, the status line, and the row cells (URL, icons, statuses, response time, menu).
#include <gtest/gtest.h>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"
#include "Components/AdvancedSettings/HostRowModels.h"
#include "tests/Components/AdvancedSettings/AdvancedSettingsFakes.h"

using namespace advancedsettings_test;

namespace {

// The two hosts most tests share, both available online. They differ in type, which decides what
// counts as connected when the drive has no host. Their URLs also serve as the drive's connected
// host, so a comparison by URL can match exactly.
const HostEntry kCloud = host("Orvane", "https://acme.orvane.test", HostEntry::cloud, HostEntry::availableOnline, 12.0);
const HostEntry kNas = host("Office NAS", "https://nas.acme.local:8443/api", HostEntry::appliance, HostEntry::availableOnline, 41.9);

// Supplies recorders for everything the model talks to. The supervisor records a switch and leaves
// it pending until a test calls answer(), which lets a test look at the state in between. Drive
// and monitor are shared with the model through pointers, so changing their fields changes what
// the model sees next.
class ConnectionDetailsTest : public testing::Test {
protected:
    std::shared_ptr<Drive> drive = makeDrive("Work", true);
    std::shared_ptr<RecordingHostsSupervisor> supervisor = std::make_shared<RecordingHostsSupervisor>();
    std::shared_ptr<RecordingPasteboard> pasteboard = std::make_shared<RecordingPasteboard>();
    std::shared_ptr<RecordingAlertCenter> alerts = std::make_shared<RecordingAlertCenter>();
    std::shared_ptr<OptionDialogCenter> dialogs = std::make_shared<OptionDialogCenter>();
    std::shared_ptr<HostsConnectionMonitor> monitor = std::make_shared<HostsConnectionMonitor>();

    // Each call builds a new model over the same recorders: pending connections belong to one
    // model, while recorded calls and alerts add up across models.
    std::shared_ptr<ConnectionDetailsViewModel> make(bool uiTests = false)
    {
        return ConnectionDetailsViewModel::create(drive, {supervisor, pasteboard, alerts, dialogs, monitor, uiTests, nullptr, nullptr});
    }
};

}  // namespace

TEST_F(ConnectionDetailsTest, ConnectionStateFollowsTheInterfaceTheStatusAndTheDrivesHost)
{
    struct Case {
        const char* name;
        std::optional<DriveHost> connected;
        bool interfaceEnabled;
        HostEntry entry;
        ConnectingStatus expected;
    };
    // Takes its URL from kNas, so the rows below match or miss by that URL.
    const DriveHost nasHost{"Office NAS", kNas.url, 1, 0};
    // Without a connected host, an available cloud entry stands in as connected, but an appliance
    // does not. With a host set, the URL must match, and then the entry's status still counts:
    // available offline stays connected, unreachable does not. A downed interface overrides even a
    // matching host.
    const Case cases[] = {
        {"no host: the available cloud is connected", std::nullopt, true, kCloud, ConnectingStatus::connected},
        {"no host: an appliance is not", std::nullopt, true, kNas, ConnectingStatus::idle},
        {"the host's URL matches", nasHost, true, kNas, ConnectingStatus::connected},
        {"another host is connected: the cloud is not", nasHost, true, kCloud, ConnectingStatus::idle},
        {"interface down: even the connected host is idle", nasHost, false, kNas, ConnectingStatus::idle},
        {"unreachable entry of the drive's URL", nasHost, true,
         host("Office NAS", kNas.url, HostEntry::appliance, HostEntry::unreachable), ConnectingStatus::idle},
        {"offline-available appliance of the drive's URL", nasHost, true,
         host("Office NAS", kNas.url, HostEntry::appliance, HostEntry::availableOffline), ConnectingStatus::connected},
        {"an unmatched host URL leaves every entry idle", DriveHost{"Gone", "https://gone", 1, 0}, true, kCloud, ConnectingStatus::idle},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each row sets both pieces of shared state, so the rows do not depend on their order.
        drive->connectedHost = test.connected;
        monitor->interfaceEnabled = test.interfaceEnabled;
        // A new model per row has no switch under way, so the answer comes from the drive, the
        // monitor and the entry alone.
        EXPECT_EQ(make()->connectionState(test.entry), test.expected);
    }
}

TEST_F(ConnectionDetailsTest, ConnectIsOfferedByStatusAndNeverWhileAnotherHostConnects)
{
    // The drive sits on the cloud host, so the appliances tried below are never the connected one.
    drive->connectedHost = DriveHost{"Orvane", kCloud.url, 0, 0};
    auto model = make();
    struct Case {
        std::int64_t status;
        bool limited;
        bool expected;
    };
    // The offline-available status is the one tried both ways, and it needs the limited flag. The
    // statuses that must be refused run with the flag on, the setting that favours an offer, so
    // the refusal is due to the status itself.
    const Case cases[] = {
        {HostEntry::availableOnline, false, true},   {HostEntry::availableOffline, false, false},
        {HostEntry::availableOffline, true, true},   {HostEntry::unreachable, true, false},
        {HostEntry::unhealthy, true, false},         {HostEntry::undetermined, true, false},
        {HostEntry::notSupported, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.status);
        monitor->limited = test.limited;
        EXPECT_EQ(model->canConnect(host("NAS", "https://nas", HostEntry::appliance, test.status)), test.expected);
    }
    // Left on so that the offline-available entry at the end would be offered, as in the third row
    // of the table, if no switch were under way.
    monitor->limited = true;
    dialogs = nullptr;
    // With no dialog center there is nobody to ask, so connect() goes straight to the supervisor.
    auto unconfirmed = ConnectionDetailsViewModel::create(drive, {supervisor, pasteboard, alerts, nullptr, monitor, false, nullptr, nullptr});
    unconfirmed->connect(kNas, nullptr);
    // The recorder has not answered, so the switch stays in progress for the checks below.
    EXPECT_TRUE(unconfirmed->isAnyHostConnecting());
    EXPECT_EQ(unconfirmed->connectionState(kNas), ConnectingStatus::inProgress);
    // Available online, which the table shows is enough on its own; the pending switch to the
    // other host is what blocks it.
    auto other = host("Lab NAS", "https://lab", HostEntry::appliance, HostEntry::availableOnline);
    EXPECT_FALSE(unconfirmed->canConnect(other));
    EXPECT_FALSE(unconfirmed->canConnect(host("Lab NAS", "https://lab", HostEntry::appliance, HostEntry::availableOffline)));
}

TEST_F(ConnectionDetailsTest, TickingTheOptionSuppressesLaterConfirmationsAndAFailedSwitchAlerts)
{
    drive->connectedHost = DriveHost{"Orvane", kCloud.url, 0, 0};
    auto model = make();
    // Counts runs of the block handed to connect(), which is tied to the user's confirmation and
    // not to the switch succeeding.
    int confirmedCalls = 0;
    model->connect(kNas, [&] { ++confirmedCalls; });
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].confirmation.title, "Connect to this host manually");
    EXPECT_EQ(dialogs->shown[0].option, "Don\u2019t show this message again");
    EXPECT_TRUE(supervisor->calls.empty()) << "nothing switches before the user confirms";

    // Passing false confirms the connection but leaves the option unticked.
    dialogs->shown[0].confirm(false);  // confirmed without ticking: the next connection asks again
    EXPECT_EQ(confirmedCalls, 1);
    EXPECT_EQ(supervisor->calls, std::vector<std::string>{"connect " + kNas.url + " Work"});
    EXPECT_EQ(model->connectionState(kNas), ConnectingStatus::inProgress);
    // A rediscovered copy of the host with another status and latency is the same host.
    auto copy = host(kNas.name, kNas.url, kNas.type, HostEntry::availableOnline, 3.0);
    // Pending connections are looked up by the host's identity, not by the full entry. Had latency
    // been compared, this copy with 3.0 instead of 41.9 would look idle while its switch is
    // running.
    EXPECT_EQ(model->connectionState(copy), ConnectingStatus::inProgress);
    // A failed answer has to clear the pending state as well as alert; left in place, it would go
    // on blocking connections to other hosts.
    supervisor->answer(false);
    EXPECT_EQ(model->connectionState(kNas), ConnectingStatus::idle);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0], (Alert{"Unable to connect to host", Alert::Kind::error, Alert::kDefaultTimeout}));

    model->connect(kNas, nullptr);
    // A second dialog appears because the first was confirmed without the tick. The list keeps
    // both, so the new one is at index 1.
    ASSERT_EQ(dialogs->shown.size(), 2u);
    // Confirms and ticks the option, which turns off the question for this model's later
    // connections.
    dialogs->shown[1].confirm(true);
    EXPECT_FALSE(model->shouldConfirmManualConnection());
    supervisor->answer(true);
    // The count is still 1 from the earlier failure.
    EXPECT_EQ(alerts->shown.size(), 1u) << "a successful switch needs no alert";

    // The recorder does not move the drive to the new host, so kNas can be connected to again.
    model->connect(kNas, [&] { ++confirmedCalls; });
    EXPECT_EQ(dialogs->shown.size(), 2u) << "ticked: no more confirmations";
    EXPECT_EQ(confirmedCalls, 1) << "without a confirmation the caller's block is not called";
    // Three switches were started: one confirmed without the tick, one with it, and one with no
    // question asked.
    EXPECT_EQ(supervisor->calls.size(), 3u);
}

TEST_F(ConnectionDetailsTest, RefreshDropsPendingConnectionsAndALateAnswerStillAlerts)
{
    drive->connectedHost = DriveHost{"Orvane", kCloud.url, 0, 0};
    auto model = make();
    model->connect(kNas, nullptr);
    // Confirming starts the switch, so one is pending when the refresh comes.
    dialogs->shown[0].confirm(false);
    model->refresh();
    EXPECT_EQ(model->refreshStatus().kind, RefreshStatus::Kind::inProgress);
    // While a refresh runs the status line has no text, so neither an old time nor an old error
    // stays visible.
    EXPECT_EQ(model->refreshStatusText(), "");
    // The refresh forgets the pending switch at once, without waiting for the supervisor's answer.
    EXPECT_EQ(model->connectionState(kNas), ConnectingStatus::idle);
    EXPECT_EQ(supervisor->calls.back(), "refresh Work");
    // Answers the switch that was dropped. It must cope with finding no pending entry: the host
    // stays idle, yet the failure is still reported to the user.
    supervisor->answer(false);
    EXPECT_EQ(model->connectionState(kNas), ConnectingStatus::idle);
    EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(ConnectionDetailsTest, AnAnswerAfterTheModelWentIsDropped)
{
    drive->connectedHost = DriveHost{"Orvane", kCloud.url, 0, 0};
    // No dialog center is passed, so connect() reaches the supervisor at once and there is an
    // answer to deliver later.
    auto model = ConnectionDetailsViewModel::create(drive, {supervisor, pasteboard, alerts, nullptr, monitor, false, nullptr, nullptr});
    model->connect(kNas, nullptr);
    // Releases the test's only reference while the supervisor still holds the callback. If the
    // callback owned the model, the failure below would still raise an alert, so it must check
    // that the model is alive and not keep it so.
    model.reset();
    supervisor->answer(false);
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(ConnectionDetailsTest, TheStatusLineTakesOverEachDiscoveryOutcome)
{
    // All three outcomes carry this same time; what differs is which of them the status line shows
    // it for.
    const auto stamp = std::chrono::system_clock::now() - std::chrono::hours(3);
    auto model = make();
    supervisor->state = HostsRefreshState::failureWithTimestamp(stamp, true, Error::make("com.orvane.servicediscovery", -1009, "No connection"));
    model->updateRefreshStatus();
    EXPECT_EQ(model->refreshStatus().kind, RefreshStatus::Kind::noConnection);
    // Only the prefix is compared, since the rest of the text depends on when the test runs.
    EXPECT_TRUE(model->refreshStatusText().starts_with("Updated: ")) << model->refreshStatusText();
    // A percent sign left in the text would mean that a format placeholder was not filled in.
    EXPECT_EQ(model->refreshStatusText().find("%"), std::string::npos);
    supervisor->state = HostsRefreshState::failureWithTimestamp(stamp, false, Error::make("com.orvane.servicediscovery", 5, "Failed to refresh"));
    model->updateRefreshStatus();
    EXPECT_EQ(model->refreshStatus().kind, RefreshStatus::Kind::failed);
    // With a connection available, the discovery error's own message is shown and the time is left
    // out.
    EXPECT_EQ(model->refreshStatusText(), "Failed to refresh");
    supervisor->state = HostsRefreshState::successWithTimestamp(stamp);
    model->updateRefreshStatus();
    EXPECT_EQ(model->refreshStatus().kind, RefreshStatus::Kind::refreshed);
    // The time of the last refresh is passed through unchanged, not replaced by the time of the
    // update.
    EXPECT_EQ(model->refreshStatus().date, stamp);
}

TEST_F(ConnectionDetailsTest, CopyingPutsTheURLOnThePasteboardAndSaysSo)
{
    make()->copyURL(kNas);
    EXPECT_EQ(pasteboard->written, std::vector<std::string>{kNas.url});
    // The inner parentheses shield the commas between the alert's fields from the macro, which
    // would otherwise take them as further arguments.
    EXPECT_EQ(alerts->shown, std::vector<Alert>{(Alert{"Host URL copied to clipboard", Alert::Kind::info, Alert::kDefaultTimeout})});
}

TEST_F(ConnectionDetailsTest, RowCellsShowTheHostsStateAndResponseTime)
{
    drive->connectedHost = DriveHost{"Office NAS", kNas.url, 1, 0};
    // Built as a UI test run, so the menu entries below carry key equivalents.
    auto model = make(true);
    // Removes the scheme alone; port and path stay, so hosts that differ only there can still be
    // told apart.
    EXPECT_EQ(HostRowModels::displayURL("https://nas.acme.local:8443/api"), "nas.acme.local:8443/api");
    EXPECT_EQ(HostRowModels::displayURL("nas.local"), "nas.local");
    EXPECT_EQ(HostRowModels::displayURL("a://b://c"), "c");

    auto connected = HostRowModels::hostCell(kNas, *model);
    EXPECT_EQ(connected, (HostCellViewModel{"Office NAS", "nas.acme.local:8443/api", "hostname_connected_ic", true}));
    EXPECT_EQ(HostRowModels::statusCell(kNas, *model), (HostStatusCellViewModel{"Connected", false, HostStatusCellViewModel::Style::connected}));
    // The connected host offers no "Connect", so copying is the one entry.
    const std::vector<HostRowMenuItem> copyOnly{{HostRowMenuItem::Action::copyHostname, "Copy host URL", "1", true}};
    EXPECT_EQ(HostRowModels::menu(kNas, *model), copyOnly);
    // The fraction is cut off, not rounded: 41.9 gives 41, where rounding would give 42.
    EXPECT_EQ(HostRowModels::latencyText(kNas), "41 ms");

    // Has a response time of 7.0 on purpose, so the "N/A" below follows from the status and not
    // from a missing number.
    auto unsupported = host("Old NAS", "https://old", HostEntry::appliance, HostEntry::notSupported, 7.0);
    EXPECT_EQ(HostRowModels::hostCell(unsupported, *model).imageName, "vortiq_issues_ic");
    EXPECT_EQ(HostRowModels::statusCell(unsupported, *model),
              (HostStatusCellViewModel{"Not Supported", true, HostStatusCellViewModel::Style::error}));
    EXPECT_EQ(HostRowModels::latencyText(unsupported), "N/A");
    auto menu = HostRowModels::menu(unsupported, *model);
    ASSERT_EQ(menu.size(), 2u);
    // "Connect" stays in the menu but is disabled. It is listed first and still has key "2", so
    // keys belong to the action and not to the position; "1" remains with copying.
    EXPECT_EQ(menu[0], (HostRowMenuItem{HostRowMenuItem::Action::connect, "Connect", "2", false}));

    auto unreachable = host("Far NAS", "https://far", HostEntry::appliance, HostEntry::unreachable, 12.5);
    // A measured 12.5 is withheld because the host cannot be reached.
    EXPECT_EQ(HostRowModels::latency(unreachable), std::nullopt);
    // Unreachable uses the regular style, while an unsupported host is styled as an error.
    EXPECT_EQ(HostRowModels::statusCell(unreachable, *model),
              (HostStatusCellViewModel{"Unreachable", true, HostStatusCellViewModel::Style::regular}));
    // The cloud is available online but shown as disconnected, because the drive is on the NAS.
    EXPECT_EQ(HostRowModels::hostCell(kCloud, *model).imageName, "cloud_disconnected_ic");
    EXPECT_EQ(HostRowModels::hostCell(host("Lab", "https://lab", HostEntry::appliance, HostEntry::availableOnline), *model).imageName,
              "hostname_disconnected_ic");
    EXPECT_EQ(make(false)->isUITesting(), false);
    // Outside a UI test run the same menu carries no key equivalents.
    EXPECT_EQ(HostRowModels::menu(kCloud, *make(false)).front().keyEquivalent, "");
}

TEST_F(ConnectionDetailsTest, TooltipsNameTheTroubleOfUnreachableUnhealthyAndUnsupportedHosts)
{
    // Builds appliances that differ in status alone, so differences between tooltips come from the
    // status.
    auto of = [](std::int64_t status) { return HostRowModels::tooltip(host("H", "https://h", HostEntry::appliance, status)); };
    // No tooltip at all is returned here, which differs from the unreachable host below, whose
    // tooltip exists with an empty title.
    EXPECT_EQ(of(HostEntry::availableOnline), std::nullopt);
    EXPECT_EQ(of(HostEntry::undetermined), std::nullopt);
    EXPECT_EQ(of(HostEntry::unreachable)->title, "");
    EXPECT_EQ(of(HostEntry::unreachable)->message, "You are not in the correct network to connect to this host");
    EXPECT_EQ(of(HostEntry::unhealthy)->message, "This host is available but is not stable enough to connect");
    // This status fills both parts: the title names the trouble and the message says how to
    // resolve it.
    EXPECT_EQ(of(HostEntry::notSupported)->title, "Selected drive can not be connected to this Hybrid device");
    EXPECT_EQ(of(HostEntry::notSupported)->message, "In order to connect please upgrade your Hybrid device version to 2.7.0 or newer");
}
