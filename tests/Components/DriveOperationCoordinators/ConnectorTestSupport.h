// The connector's test world: a drives service over a real store, the real IPC server and the connector
// starting the fake daemon as a real child process; plus a collector of completions.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <future>

#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKFileSystemStatusCallsDelegate.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "tests/Services/DrivesService/AcceptingSyncManager.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/InMemoryDriveReconnectPreferences.h"

namespace connectortest {
using namespace std::chrono_literals;

struct Outcome {
    bool success = false;
    std::optional<Error> error;
};

// Collects the answers of one request; counts them, so a second answer is caught.
struct Answer {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Outcome> outcomes;

    // The callback holds a pointer to this object, so the Answer must outlive the request,
    // including one that is answered only when the connector goes away.
    DKDriveConnector::Completion completion()
    {
        return [this](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
            std::lock_guard lock(mutex);
            outcomes.push_back({success, error});
            changed.notify_all();
        };
    }
    std::optional<Outcome> wait(std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so an answer that came before the wait isn't
        // missed.
        if (!changed.wait_for(lock, limit, [&] { return !outcomes.empty(); }))
            return std::nullopt;
        // The outcome is left in the list: a second wait returns the same one at once, and count()
        // shows whether more have come.
        return outcomes.front();
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return outcomes.size();
    }
};

class ConnectorWorld {
public:
    // The mode and folder reach the fake daemon through environment variables, which a child
    // process inherits, so they are set before anything is connected.
    explicit ConnectorWorld(const char* mode, DKDriveConnector::Limits limits = {},
                            std::shared_ptr<DKDesktopSyncManaging> sync = std::make_shared<AcceptingSyncManager>())
        : m_ipc(m_folder.path())
    {
        ::setenv("ORVANE_FAKE_DAEMON_MODE", mode, 1);
        ::setenv("ORVANE_FAKE_DAEMON_DIR", m_folder.path().c_str(), 1);
        std::ofstream(m_folder.path() / "mountinfo");  // nothing mounted: no unmount tool is ever run
        DKDrivesService::Collaborators serviceParts;
        serviceParts.server = m_ipc.server;
        serviceParts.desktopSyncManager = std::move(sync);
        serviceParts.driveSettingsStorage = openTestStore(m_folder.path());
        service = DKDrivesService::create(serviceParts);
        service->start();
        registerDrivesServiceHandlers(service, nullptr);
        m_ipc.dispatcher->setDelegate(service, "drives");

        DKDriveTasksFactory::Configuration tasks;
        // The endpoints are captured by value, so the factory doesn't refer back to this object.
        tasks.apiEndpoint = [api = m_ipc.api] { return std::optional<std::string>(api); };
        tasks.notificationsEndpoint = [notifications = m_ipc.notifications] { return std::optional<std::string>(notifications); };
        tasks.daemonProgram = FAKE_DRIVE_DAEMON_PATH;
        DKDriveConnector::Collaborators parts;
        parts.server = m_ipc.server;
        parts.drivesService = service;
        parts.tasksFactory = std::make_shared<DKDriveTasksFactory>(tasks);
        parts.callbackQueue = DispatchQueue::createSerial("test.connector.callbacks");
        parts.userDrivesPreferences = preferences;
        parts.mountTable = std::make_shared<MountTable>(m_folder.path() / "mountinfo");
        // Replaces whatever stopGrace the caller passed; the other limits are kept as given.
        limits.stopGrace = 2s;
        parts.limits = limits;
        parts.openedFilesLister = DKListOpenedFilesManager::listOpenedFilesManager();
        // Each drive gets a lock file of its own inside the test's folder, so a test doesn't touch
        // locks elsewhere on the machine.
        parts.daemonLockFile = [folder = m_folder.path()](const Drive& drive) -> std::optional<std::filesystem::path> {
            return folder / (drive.driveID() + ".lock");
        };
        connector = DKDriveConnector::create(parts);
        m_ipc.dispatcher->setDelegate(std::make_shared<DKFileSystemStatusCallsDelegate>(connector),
                                      DKFileSystemStatusCallsDelegate::kPrefix);
        // Started once the delegates are in place, so an early call finds its handler. The result
        // is kept for the test to check, since a fatal gtest assertion can't be used in a
        // constructor.
        started = m_ipc.start();

        drive = addDrive("Work", "UUID-1");
    }
    // A drive of the account's domain saved in the drive store, with a token of its own; answers it once
    // the store has it.
    std::shared_ptr<Drive> addDrive(const std::string& name, const std::string& uuid)
    {
        // The mount point lies in the test's folder, for example "Orvane/Work" for the first
        // drive.
        auto made = Drive::make(name, uuid, file("Orvane/" + name).string(), "/o/" + name, "jo", "acme.orvane.test",
                                "acme.orvane.test", "dev-1", "", 7);
        auto token = std::make_shared<Token>(Token{uuid, "access-1", "acme.orvane.test", "refresh-1", 7, "wg"});
        std::promise<void> saved;
        service->saveDrive(made, token, [&] { saved.set_value(); }, nullptr);
        // Blocks until the store's callback has run, which also keeps the promise captured by
        // reference alive for it.
        saved.get_future().get();
        return made;
    }
    ~ConnectorWorld()
    {
        // Has to be done by hand: members are destroyed in reverse order, so the IPC server and
        // the folder would otherwise go before the connector that uses them.
        connector.reset();  // stops every daemon it started
        ::unsetenv("ORVANE_FAKE_DAEMON_MODE");
        ::unsetenv("ORVANE_FAKE_DAEMON_DIR");
    }
    // Affects daemons started from now on; a running one keeps the environment it was started
    // with.
    void setMode(const char* mode) { ::setenv("ORVANE_FAKE_DAEMON_MODE", mode, 1); }
    std::filesystem::path file(const std::string& name) const { return m_folder.path() / name; }
    // Stays 0 when the first drive's daemon hasn't written its file. Check for that before using
    // it with kill, where 0 means the caller's own process group.
    pid_t daemonPid() const
    {
        pid_t pid = 0;
        std::ifstream(file("UUID-1.pid")) >> pid;
        return pid;
    }

    // Created by its initializer before the constructor body runs, which hands it to the
    // connector.
    std::shared_ptr<InMemoryUserDrivesPreferences> preferences = std::make_shared<InMemoryUserDrivesPreferences>();
    std::shared_ptr<DKDrivesService> service;
    std::shared_ptr<DKDriveConnector> connector;
    std::shared_ptr<Drive> drive;
    bool started = false;

private:
    // Must stay ahead of m_ipc, which is built from this folder's path and is destroyed before it.
    TestFolder m_folder;
    TestIPCServer m_ipc;
};

}  // namespace connectortest
