// A small world for the remote actions: the fake cloud over TLS with the application's backend provider,
// loaded drives with tokens, and recording stand-ins of the sync engine and of the drive connector and
// remover.
#pragma once

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Services/RemoteActionService/Adapters/DKRemoteActionBackendProvider.h"
#include "Services/RemoteActionService/DKRemoteActionDriveOperations.h"
#include "Services/RemoteActionService/DKRemoteActionDrivesSource.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

namespace remoteactiontest {

// Drives and their tokens; a drive id in `unreadable` has no readable token.
class Drives final : public DKRemoteActionDrivesSource, public DriveTokenProvider {
public:
    std::vector<std::shared_ptr<Drive>> loadedDrives() override
    {
        std::lock_guard lock(mutex);
        return drives;
    }
    Expected<Token> readTokenForDrive(const Drive& drive) override
    {
        std::lock_guard lock(mutex);
        if (unreadable.count(drive.driveID()) || !tokens.count(drive.driveID()))
            return makeUnexpected(Error::make("test.keychain", -1, "token unreadable"));
        return tokens.at(drive.driveID());
    }
    std::shared_ptr<Token> tokenForDrive(const Drive& drive) override
    {
        auto token = readTokenForDrive(drive);
        return token ? std::make_shared<Token>(*token) : nullptr;
    }
    void add(std::shared_ptr<Drive> drive, const std::string& workgroupID)
    {
        std::lock_guard lock(mutex);
        Token token;
        token.UUID = drive->driveUUID;
        token.accessToken = "token-" + drive->driveUUID;
        token.workgroupID = workgroupID;
        tokens[drive->driveID()] = token;
        drives.push_back(std::move(drive));
    }
    void remove(const std::string& driveId)
    {
        std::lock_guard lock(mutex);
        std::erase_if(drives, [&](const auto& drive) { return drive->driveID() == driveId; });
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<Drive>> drives;
    std::map<std::string, Token> tokens;
    std::set<std::string> unreadable;
};

// Records every request as "stop_sync <drive>", "prepare_logs", "remove_drive <drive> wipe",
// "perform_network_diagnostics <drive> <action>"; the requests named in `failing` fail (code 600).
class SyncEngine final : public DKRemoteActionSyncEngine {
public:
    void stopSync(const Drive& drive, Completion completion) override { answer("stop_sync " + drive.driveID(), "stop_sync", completion); }
    void prepareLogs(Completion completion) override { answer("prepare_logs", "prepare_logs", completion); }
    void removeDrive(const Drive& drive, bool wipe, Completion completion) override
    {
        answer("remove_drive " + drive.driveID() + (wipe ? " wipe" : " keep"), "remove_drive", completion);
    }
    void networkDiagnostic(const Drive& drive, const std::string& actionID,
                           const DKDesktopSyncNetworkDiagnosticsParameters& parameters, Completion completion) override
    {
        {
            std::lock_guard lock(mutex);
            diagnosticsParameters = parameters.parameters();
        }
        answer("perform_network_diagnostics " + drive.driveID() + " " + actionID, "perform_network_diagnostics", completion);
    }
    std::vector<std::string> calls()
    {
        std::lock_guard lock(mutex);
        return m_calls;
    }
    void setFailing(std::set<std::string> names, int times = -1)
    {
        std::lock_guard lock(mutex);
        failing = std::move(names);
        failuresLeft = times;
    }

    std::mutex mutex;
    std::set<std::string> failing;
    int failuresLeft = -1;
    nlohmann::json diagnosticsParameters;

private:
    void answer(const std::string& call, const std::string& name, const Completion& completion)
    {
        bool fail = false;
        {
            std::lock_guard lock(mutex);
            m_calls.push_back(call);
            if (failing.count(name) && failuresLeft != 0) {
                fail = true;
                if (failuresLeft > 0)
                    --failuresLeft;
            }
        }
        // The engine answers on its own queue.
        std::thread([completion, fail] {
            completion(fail ? std::optional(Error::make(kErrorDomain, kNotRunningCode, kNotRunningMessage)) : std::nullopt);
        }).detach();
    }
    std::vector<std::string> m_calls;
};

// Records "disconnect <drive>" and "remove <drive>"; a removal takes the drive out of `drives`.
class DriveOperations final : public DKRemoteActionDriveOperations {
public:
    explicit DriveOperations(std::shared_ptr<Drives> drives) : m_drives(std::move(drives)) {}
    void disconnect(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        record("disconnect " + drive->driveID());
        std::thread([completion] { completion(true, std::nullopt); }).detach();
    }
    void remove(const std::shared_ptr<Drive>& drive, Completion completion) override
    {
        record("remove " + drive->driveID());
        m_drives->remove(drive->driveID());
        std::thread([completion] { completion(true, std::nullopt); }).detach();
    }
    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    const std::shared_ptr<Drives> m_drives;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class NoProxy final : public OVProxyProvider {
public:
    std::optional<NetworkingProxy> proxy() const override { return std::nullopt; }
};

// The fake cloud over TLS and a backend provider that trusts only its certificate besides the system's.
class CloudFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder / "root");
        auto certificate = fakecloud::makeTestCertificate(m_folder / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        fakecloud::Options options{m_folder / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        options.keepAliveTimeout = std::chrono::seconds(1);  // the clients' idle connections end with the test
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_domain = "127.0.0.1:" + std::to_string(m_cloud->port());
        DKBackendProvider::Dependencies dependencies;
        dependencies.additionalTrustedCertificates = certificate->certificateFile;
        m_provider = std::make_shared<DKBackendProvider>(HeaderMap{{"User-Agent", "Orvane/1.0"}}, std::make_shared<NoProxy>(),
                                                         [] {}, dependencies);
        m_provider->setTokenProvider(m_drives);
        m_backends = std::make_shared<DKRemoteActionBackendProvider>(m_provider);
        Logger::sharedLogger()->updateBackends({m_log});
    }
    void TearDown() override
    {
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
    }

    // A drive of user `userId` on the fake cloud with device id "device-1".
    std::shared_ptr<Drive> addDrive(const std::string& id, std::uint64_t userId = 7, const std::string& workgroupID = "wg-1",
                                    const std::string& deviceID = "device-1")
    {
        auto drive = Drive::make("Drive " + id, id, "/mnt/" + id, "/off/" + id, "jo", m_domain, "", deviceID, "/", userId);
        m_drives->add(drive, workgroupID);
        return drive;
    }
    static nlohmann::json entry(const std::string& actionId, const std::string& actionName, std::int64_t uid = 7,
                                const std::string& deviceId = "device-1", const std::string& workgroupId = "wg-1",
                                const std::string& workgroupName = "127")
    {
        return {{"deviceAction", {{"actionId", actionId}, {"actionName", actionName}, {"deviceId", deviceId}, {"uid", uid},
                                  {"workgroupId", workgroupId}, {"creationTime", "2024-05-01T10:20:30.123+0200"}}},
                {"userNameWorkgroupNamePair", {{"userName", "jo"}, {"workgroupName", workgroupName}}}};
    }
    std::size_t confirmations()
    {
        std::size_t count = 0;
        for (const auto& request : m_cloud->requests())
            if (request.method == "POST" && request.path.find("/remotewipe/") != std::string::npos)
                ++count;
        return count;
    }

    TemporaryFolder m_folder{"remote-actions"};
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_domain;
    std::shared_ptr<Drives> m_drives = std::make_shared<Drives>();
    std::shared_ptr<SyncEngine> m_engine = std::make_shared<SyncEngine>();
    std::shared_ptr<DriveOperations> m_operations = std::make_shared<DriveOperations>(m_drives);
    std::shared_ptr<DKBackendProvider> m_provider;
    std::shared_ptr<DKRemoteActionBackendProvider> m_backends;
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
};

}  // namespace remoteactiontest
