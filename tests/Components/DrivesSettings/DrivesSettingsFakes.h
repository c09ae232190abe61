// Recording stand-ins for the drives and offline-folders pages' collaborators: each keeps what it was asked
// and holds completions until the test answers them, so a test decides every outcome and its order.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/Alerts/AlertDisplay.h"
#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"
#include "Components/DrivesSettings/DriveConnecting.h"
#include "Components/DrivesSettings/DriveFolderOpening.h"
#include "Components/DrivesSettings/DriveRemoving.h"
#include "Components/DrivesSettings/DrivesFlowControllerProtocol.h"
#include "Components/DrivesSettings/OfflineFoldersManaging.h"
#include "Components/DrivesSettings/UnsyncedFilesCounting.h"
#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

namespace drivessettings_test {

// Stands in for the collaborators of the view models and the flow, and offers two ways of
// answering. The connector, the dialog center and the alert display store the callbacks until a
// test releases them, while the remover, the migrator and the folder opener complete before their
// call returns. Most calls are kept as short texts such as "connect Work", so a test compares
// plain lists of strings. The migrator and the flow can also write to one journal that the test
// owns, which shows their order against each other. The connection monitor only answers questions:
// a changed field is seen at the next query.
class SettableConnectionMonitor final : public OVConnectionMonitorProtocol {
public:
    // Atomic, so a test can switch the state while another thread asks for it. The list of offline
    // drives below has no such guard and should change only while nothing reads it.
    std::atomic<bool> online{true};
    std::atomic<bool> syncEnabled{true};
    std::vector<std::string> offlineDrives;
    bool hasInternetConnection() const override { return online; }
    bool isOnline() const override { return online; }
    std::vector<std::string> offlineDrivesIds() const override { return offlineDrives; }
    bool isInterfaceEnabled() const override { return true; }
    bool isSyncEnabled() const override { return syncEnabled; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    // Needs both the general connection and the drive's absence from the offline list. With
    // offlineDrives {"A"}, "A" gives false and "B" true; with online false both give false.
    bool hasConnectionForDriveId(const std::string& id) const override
    {
        return online && std::find(offlineDrives.begin(), offlineDrives.end(), id) == offlineDrives.end();
    }
    bool hasAnyConnectionForDriveId(const std::string& id) const override { return hasConnectionForDriveId(id); }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    // The observe calls drop their callback and give a null token, so code under test is never
    // notified through this fake.
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

// Every request is recorded as "connect Work", "disconnect Work", "force Work"; its completion waits.
class RecordingConnector final : public DriveConnecting {
public:
    std::vector<std::string> calls;
    std::deque<Completion> waiting;

    void connect(const std::shared_ptr<Drive>& drive, Completion completion) override { record("connect", *drive, std::move(completion)); }
    void disconnect(const std::shared_ptr<Drive>& drive, bool force, bool reconnect, Completion completion) override
    {
        // Both flags show up in the text: force and reconnect together give "disconnect force
        // reconnect Work". A call to forceDisconnect is recorded as "force Work", so the two can
        // be told apart.
        record(std::string("disconnect") + (force ? " force" : "") + (reconnect ? " reconnect" : ""), *drive, std::move(completion));
    }
    void forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion) override { record("force", *drive, std::move(completion)); }
    // Answers the oldest waiting request.
    void answer(bool success)
    {
        // The completion leaves the queue before it runs, so a request it makes in turn is added
        // behind the others and waits for its own answer. At least one request must be waiting.
        auto completion = std::move(waiting.front());
        waiting.pop_front();
        // A success carries no error; a failure carries a made-up one, so the caller's error path
        // has something to read.
        completion(success, success ? std::nullopt : std::optional(Error::make("test", 6, "busy")));
    }

private:
    // Text and completion are added together, but only the completions are taken out again: calls
    // keeps the full history, waiting holds what is still unanswered.
    void record(const std::string& what, const Drive& drive, Completion completion)
    {
        calls.push_back(what + " " + drive.driveName);
        waiting.push_back(std::move(completion));
    }
};

// Reports success at once, so with this fake a removal cannot fail or stay open. An empty
// completion is skipped.
class RecordingRemover final : public DriveRemoving {
public:
    std::vector<std::string> calls;
    void remove(const std::shared_ptr<Drive>& drive, bool force, Completion completion) override
    {
        calls.push_back(std::string("remove") + (force ? " force " : " ") + drive->driveName);
        if (completion)
            completion(true, std::nullopt);
    }
    void removePendingDrive(const std::string& id, Completion completion) override
    {
        calls.push_back("removePending " + id);
        if (completion)
            completion(true, std::nullopt);
    }
};

// Gives the same number for any drive; a test changes count before the question is asked.
class FixedUnsyncedCount final : public UnsyncedFilesCounting {
public:
    std::int64_t count = 0;
    std::int64_t numberOfUnsyncedFiles(const Drive&) override { return count; }
};

class RecordingMigrator final : public UploadingFilesMigrating {
public:
    std::vector<std::string> calls;
    // What the completion receives: left empty the migration counts as done, set it is the
    // failure's details.
    std::optional<nlohmann::json> failure;
    // Not owned: the vector must outlive this object. Null means that no shared order is kept.
    std::vector<std::string>* journal = nullptr;  // shared order of events, when set
    void migrateUploadingFiles(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        calls.push_back("migrate " + drive->driveName);
        if (journal)
            journal->push_back("migrate");
        // Comes after both records, so whatever the completion sets off is journalled behind
        // "migrate".
        completion(failure);
    }
};

class RecordingDialogCenter final : public DialogCenter {
public:
    struct Shown {
        Confirmation confirmation;
        std::function<void()> confirm;
        std::function<void()> cancel;
    };
    // Entries stay after they are answered, so the size counts the dialogs asked for so far.
    std::vector<Shown> shown;
    void showConfirmation(const Confirmation& confirmation, std::function<void()> confirm, std::function<void()> cancel) override
    {
        shown.push_back({confirmation, std::move(confirm), std::move(cancel)});
    }
    // True from the first dialog on, even after it was confirmed, because nothing is taken out of
    // the list.
    bool isShowingConfirmation() const override { return !shown.empty(); }
    // Needs at least one recorded dialog. It leaves the entry in place, so calling it twice
    // confirms twice.
    void confirmLast() { shown.back().confirm(); }
};

class RecordingAlertCenter final : public AlertCenter {
public:
    std::vector<Alert> shown;
    void show(const Alert& alert) override { shown.push_back(alert); }
};

// The system alerts: records each message; the test answers with a button index.
class RecordingAlertDisplay final : public AlertDisplay {
public:
    std::vector<MessageProvider> shown;
    std::deque<Completion> waiting;
    // Nothing is answered here; the caller's operation stays open until press is called.
    void present(const MessageProvider& message, Completion completion) override
    {
        shown.push_back(message);
        waiting.push_back(std::move(completion));
    }
    // Leaves the waiting completions alone, so a dismissed alert can still be answered by press.
    void dismissCurrent() override {}
    // Answers the oldest waiting alert, and one must be waiting. Buttons count from 0, as an
    // offset to the first button's response: press(0) gives kFirstButtonResponse and press(1) one
    // more.
    void press(int buttonIndex)
    {
        auto completion = std::move(waiting.front());
        waiting.pop_front();
        completion(MessageProvider::kFirstButtonResponse + buttonIndex);
    }
};

class RecordingFlow final : public DrivesFlowControllerProtocol {
public:
    std::vector<std::string> calls;
    // Filled by the test alone: showAdvanced records its call but adds nothing here, while
    // closeAdvancedWindow takes the drive's UUID out.
    std::vector<std::string> advancedWindows;  // drive UUIDs with a window
    std::vector<std::string>* journal = nullptr;
    void addDrive() override { calls.push_back("addDrive"); }
    void configure(const std::shared_ptr<Drive>& drive, bool previouslyConnected) override
    {
        calls.push_back("configure " + drive->driveName + (previouslyConnected ? " previouslyConnected" : ""));
    }
    void showAdvanced(const std::shared_ptr<Drive>& drive) override { calls.push_back("showAdvanced " + drive->driveName); }
    void closeAdvancedWindow(const Drive& drive) override
    {
        calls.push_back("closeAdvanced " + drive.driveName);
        if (journal)
            journal->push_back("closeAdvanced");
        // Removes every entry with this UUID and does nothing when there is none, so closing twice
        // does no harm.
        std::erase(advancedWindows, drive.driveUUID);
    }
    bool hasAdvancedWindow(const std::string& uuid) const override
    {
        return std::find(advancedWindows.begin(), advancedWindows.end(), uuid) != advancedWindows.end();
    }
    void closeLoginSession(const std::string& id) override { calls.push_back("closeLoginSession " + id); }
    void startPendingDriveLoginSession(const PendingDriveItem& pending) override { calls.push_back("startPending " + pending.driveID); }
    void closeRootUIContainer() override { calls.push_back("closeRoot"); }
};

class RecordingFolderOpener final : public DriveFolderOpening {
public:
    std::vector<std::string> calls;
    // The result that both methods report; set it to false to play a folder that could not be
    // opened.
    bool opens = true;
    void openDrive(const Drive& drive, Completion completion) override
    {
        calls.push_back("open " + drive.driveName);
        if (completion)
            completion(opens);
    }
    void showInFinder(const std::string& path, const Drive& drive, Completion completion) override
    {
        // Drive and path are joined by a colon, as in "reveal Work:/some/path".
        calls.push_back("reveal " + drive.driveName + ":" + path);
        if (completion)
            completion(opens);
    }
};

class RecordingOfflineManager final : public OfflineFoldersManaging {
public:
    std::vector<std::string> calls;
    // One text per call and not per path: two paths give "unsubscribe Work: /a /b", an empty list
    // gives "unsubscribe Work:".
    void unsubscribe(const std::vector<std::string>& paths, const Drive& drive) override
    {
        std::string call = "unsubscribe " + drive.driveName + ":";
        for (const auto& path : paths)
            call += " " + path;
        calls.push_back(call);
    }
};

// Without a UUID one is derived from the name, "Work" giving "UUID-Work", so two drives of the
// same name count as the same drive. Pass a UUID to give one identity to drives with different
// names. The other details are fixed.
inline std::shared_ptr<Drive> makeDrive(const std::string& name, bool mounted, const std::string& uuid = "")
{
    auto drive = Drive::make(name, uuid.empty() ? "UUID-" + name : uuid, "/tmp/Orvane/" + name, "", "ann", "acme.orvane.test",
                             "acme.orvane.test", "dev-1", "", 7);
    // Set by hand on the object; nothing is mounted at the path.
    drive->mountStatus = mounted;
    return drive;
}

}  // namespace drivessettings_test
