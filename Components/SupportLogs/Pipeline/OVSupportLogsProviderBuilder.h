// Assembles ready-to-run support-log providers for the application's two uses: contact support (every
// drive's logs, a token from any drive, an e-mail to support) and a remote log pull of one drive (that
// drive's logs and token, no e-mail).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/Logger/Logger.h"
#include "Common/Logger/ZipArchiver.h"
#include "Components/SupportLogs/Collection/SupportLogDescriptor.h"
#include "Components/SupportLogs/Collection/SupportLogsLocations.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Components/SupportLogs/Pipeline/SupportEmailSender.h"
#include "Components/SupportLogs/Pipeline/SupportLogsUploader.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Components/SupportLogs/Token/SupportTokenFetcherProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Lives as long as the application. The uploader, e-mail sender and archiver are made by the first build
// that needs them and shared by every provider; each build makes fresh steps, preparator and token fetcher.
// Thread-safe: all methods (the shared objects are made under m_mutex).
class OVSupportLogsProviderBuilder {
public:
    static constexpr const char* kExcludedFilename = ".DS_Store";

    OVSupportLogsProviderBuilder(std::shared_ptr<OVBackendProvider> backendProvider,
                                 std::shared_ptr<OVDrivesProvider> drivesProvider, std::string appVersion,
                                 std::string osVersion);
    // As above, collecting from the given places instead of the working directory's, and logging the
    // "[Support] " messages to the given logger (null: the shared logger).
    OVSupportLogsProviderBuilder(std::shared_ptr<OVBackendProvider> backendProvider,
                                 std::shared_ptr<OVDrivesProvider> drivesProvider, std::string appVersion,
                                 std::string osVersion, SupportLogsLocations locations,
                                 std::shared_ptr<Logger> logger = nullptr);

    std::shared_ptr<OVSupportLogsProviderProtocol> buildForContactSupport();
    std::shared_ptr<OVSupportLogsProviderProtocol> buildForRemoteLogPullWithDrive(std::shared_ptr<const Drive> drive);

    // The shared objects, made on first use.
    std::shared_ptr<SupportLogsUploaderProtocol> logsUploader();
    std::shared_ptr<SupportEmailSenderProtocol> emailSender();
    std::shared_ptr<ZipArchiver> archiver();

private:
    SupportLogsLocations locations() const;
    std::shared_ptr<OVSupportLogsProviderProtocol> build(std::vector<SupportLogDescriptor> descriptors,
                                                         std::shared_ptr<SupportTokenFetcherProtocol> tokenFetcher,
                                                         std::shared_ptr<SupportEmailSenderProtocol> emailSender,
                                                         const SupportLogsLocations& locations);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<OVDrivesProvider> m_drivesProvider;
    const std::string m_appVersion;
    const std::string m_osVersion;
    const OrvaneWorkingDirectory m_workingDirectory;
    const std::optional<SupportLogsLocations> m_locations;
    const std::vector<std::string> m_excludedFilenames{kExcludedFilename};
    const std::shared_ptr<Logger> m_logger;

    Mutex m_mutex;
    std::shared_ptr<SupportLogsUploader> m_logsUploader GUARDED_BY(m_mutex);
    std::shared_ptr<SupportEmailSender> m_emailSender GUARDED_BY(m_mutex);
    std::shared_ptr<ZipArchiver> m_archiver GUARDED_BY(m_mutex);
};
