// The drives flow: adding a drive only while sync is enabled (the main window closes then), one advanced
// window per drive made once and made anew after the flow closed it, and the configure-drive dialog.
#include <gtest/gtest.h>

#include "Components/DrivesSettings/DrivesFlowController.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"

using namespace drivessettings_test;

namespace {

// Checks the flow controller through the lines its callbacks write into one shared journal. The
// recording callbacks and the windows they make hold the same journal, so a single list shows
// which window was made, started or closed, and in what order against the sign-in calls. Each test
// drives the controller and compares the whole list, so an extra call fails it as surely as a
// missing one.
struct Journal {
    std::vector<std::string> calls;
};

class RecordingWindow final : public AdvancedWindowFlow {
public:
    RecordingWindow(std::shared_ptr<Journal> journal, std::string name) : m_journal(std::move(journal)), m_name(std::move(name)) {}
    void start() override { m_journal->calls.push_back("start " + m_name); }
    void close() override { m_journal->calls.push_back("close " + m_name); }

private:
    std::shared_ptr<Journal> m_journal;
    std::string m_name;
};

// Each lambda copies the shared pointer, so the journal lives as long as anything holds the
// callbacks, whatever order a test's locals are destroyed in.
DrivesFlowController::Callbacks recordingCallbacks(const std::shared_ptr<Journal>& journal)
{
    DrivesFlowController::Callbacks callbacks;
    callbacks.startNewDriveLoginSession = [journal] { journal->calls.push_back("newLogin"); };
    callbacks.closeRootUIContainer = [journal] { journal->calls.push_back("closeRoot"); };
    callbacks.presentConfigureDrive = [journal](const std::shared_ptr<Drive>& drive, bool previously) {
        journal->calls.push_back("configure " + drive->driveName + (previously ? " previouslyConnected" : ""));
    };
    callbacks.makeAdvancedWindow = [journal](const std::shared_ptr<Drive>& drive) -> std::unique_ptr<AdvancedWindowFlow> {
        journal->calls.push_back("make " + drive->driveName);
        return std::make_unique<RecordingWindow>(journal, drive->driveName);
    };
    return callbacks;
}

}  // namespace

TEST(DrivesFlowController, AddDriveStartsTheSignInOnlyWhileSyncIsEnabled)
{
    auto journal = std::make_shared<Journal>();
    auto monitor = std::make_shared<SettableConnectionMonitor>();
    auto alerts = std::make_shared<RecordingAlertCenter>();
    DrivesFlowController flow(recordingCallbacks(journal), monitor, alerts);
    monitor->syncEnabled = false;
    flow.addDrive();
    EXPECT_TRUE(journal->calls.empty());  // the main window stays open
    // Comparing the whole list also proves that the refusal showed exactly one alert.
    EXPECT_EQ(alerts->shown, (std::vector<Alert>{{"Enable sync to add a drive", Alert::Kind::warning, Alert::kDefaultTimeout}}));
    monitor->syncEnabled = true;
    flow.addDrive();
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"newLogin", "closeRoot"}));
}

TEST(DrivesFlowController, OneAdvancedWindowPerDriveUntilTheFlowClosesIt)
{
    auto journal = std::make_shared<Journal>();
    // This test never calls addDrive, so it passes neither a connection monitor nor an alert
    // center.
    DrivesFlowController flow(recordingCallbacks(journal), nullptr, nullptr);
    auto drive = makeDrive("Work", true);
    flow.showAdvanced(drive);
    flow.showAdvanced(drive);
    // The second call starts the window that is already there: one make, two starts.
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"make Work", "start Work", "start Work"}));
    EXPECT_TRUE(flow.hasAdvancedWindow(drive->driveUUID));
    flow.closeAdvancedWindow(*drive);
    EXPECT_FALSE(flow.hasAdvancedWindow(drive->driveUUID));
    flow.closeAdvancedWindow(*drive);  // nothing left to close
    // A different Drive object with the same UUID: "make Work again" shows that the new window
    // comes from the drive passed now, not from the one first shown. The list below holds a single
    // "close Work", so the second close reached no window.
    flow.showAdvanced(makeDrive("Work again", true, drive->driveUUID));
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"make Work", "start Work", "start Work", "close Work", "make Work again",
                                                        "start Work again"}));
    flow.configure(drive, true);
    EXPECT_EQ(journal->calls.back(), "configure Work previouslyConnected");
}
