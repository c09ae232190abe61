/*
 * Wires the steps of a support-log run together. Both public builds resolve the locations once,
 * choose a descriptor set, a token fetcher and an e-mail sender, and hand them to build, which
 * adds the shared uploader and archiver and returns the provider. The shared objects are created
 * lazily in their getters, each taking m_mutex for itself, so build runs without holding it.
 */
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderBuilder.h"

#include "Common/FileManager/DKFileManager.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Components/SupportLogs/Collection/SupportLogDescriptorSets.h"
#include "Components/SupportLogs/Pipeline/NoOpEmailSender.h"
#include "Components/SupportLogs/Pipeline/SupportLogsProvider.h"
#include "Components/SupportLogs/Token/AnySupportTokenFetcher.h"
#include "Components/SupportLogs/Token/SpecificSupportTokenFetcher.h"

OVSupportLogsProviderBuilder::OVSupportLogsProviderBuilder(std::shared_ptr<OVBackendProvider> backendProvider,
                                                           std::shared_ptr<OVDrivesProvider> drivesProvider,
                                                           std::string appVersion, std::string osVersion)
    : m_backendProvider(std::move(backendProvider)), m_drivesProvider(std::move(drivesProvider)),
      m_appVersion(std::move(appVersion)), m_osVersion(std::move(osVersion))
{
}

// Filling m_locations is what makes locations() pass over the working directory; the other
// constructor leaves it empty.
OVSupportLogsProviderBuilder::OVSupportLogsProviderBuilder(std::shared_ptr<OVBackendProvider> backendProvider,
                                                           std::shared_ptr<OVDrivesProvider> drivesProvider,
                                                           std::string appVersion, std::string osVersion,
                                                           SupportLogsLocations locations,
                                                           std::shared_ptr<Logger> logger)
    : m_backendProvider(std::move(backendProvider)), m_drivesProvider(std::move(drivesProvider)),
      m_appVersion(std::move(appVersion)), m_osVersion(std::move(osVersion)), m_locations(std::move(locations)),
      m_logger(std::move(logger))
{
}

std::shared_ptr<SupportLogsUploaderProtocol> OVSupportLogsProviderBuilder::logsUploader()
{
    // Test and creation happen under one lock, so two first calls at the same time get the same
    // uploader. The returned pointer shares ownership, so a provider can keep using it after the
    // lock is released. The two getters below work alike.
    MutexLock lock(m_mutex);
    if (!m_logsUploader)
        m_logsUploader = std::make_shared<SupportLogsUploader>(m_backendProvider, std::make_shared<DKFileManager>());
    return m_logsUploader;
}

std::shared_ptr<SupportEmailSenderProtocol> OVSupportLogsProviderBuilder::emailSender()
{
    MutexLock lock(m_mutex);
    if (!m_emailSender)
        m_emailSender = std::make_shared<SupportEmailSender>(m_appVersion, m_osVersion, m_backendProvider);
    return m_emailSender;
}

std::shared_ptr<ZipArchiver> OVSupportLogsProviderBuilder::archiver()
{
    MutexLock lock(m_mutex);
    if (!m_archiver)
        m_archiver = std::make_shared<ZipArchiver>();
    return m_archiver;
}

SupportLogsLocations OVSupportLogsProviderBuilder::locations() const
{
    // Places that were not given are worked out again on each call, so each build sees the current
    // home and working directory.
    return m_locations ? *m_locations : SupportLogsLocations::fromWorkingDirectory(m_workingDirectory);
}

std::shared_ptr<OVSupportLogsProviderProtocol> OVSupportLogsProviderBuilder::buildForContactSupport()
{
    // Taken once and passed on, so that the descriptors and the archive's destination come from
    // the same folders.
    auto places = locations();
    return build(SupportLogDescriptorSets::contactSupportSet(places),
                 std::make_shared<AnySupportTokenFetcher>(m_drivesProvider, m_backendProvider), emailSender(), places);
}

std::shared_ptr<OVSupportLogsProviderProtocol> OVSupportLogsProviderBuilder::buildForRemoteLogPullWithDrive(
    std::shared_ptr<const Drive> drive)
{
    auto places = locations();
    // The drive is dereferenced here and must not be null. The token fetcher below receives the
    // same drive, so logs and token belong together.
    auto descriptors = SupportLogDescriptorSets::logPullSet(places, *drive);
    return build(std::move(descriptors), std::make_shared<SpecificSupportTokenFetcher>(drive, m_backendProvider),
                 std::make_shared<NoOpEmailSender>(), places);
}

std::shared_ptr<OVSupportLogsProviderProtocol> OVSupportLogsProviderBuilder::build(
    std::vector<SupportLogDescriptor> descriptors, std::shared_ptr<SupportTokenFetcherProtocol> tokenFetcher,
    std::shared_ptr<SupportEmailSenderProtocol> mailSender, const SupportLogsLocations& places)
{
    // One file manager serves the preparator and the upload and prepare steps of this provider;
    // the shared uploader has its own.
    auto fileManager = std::make_shared<DKFileManager>();
    auto preparator = std::make_shared<SupportLogsPreparator>(std::move(descriptors), m_excludedFilenames, fileManager);
    // The provider gets the logs folder as its destination, and it is created now so that it is
    // there before a run starts.
    std::filesystem::path destination = places.logsFolder();
    (void)ApplicationSupportPaths::createDirectories(destination);
    // The arguments are not in running order: PrepareLogsStep comes fourth but is the first step
    // of the pipeline. The clock is passed as a function, so the time is read when the provider
    // calls it, not when it is built. A null m_logger goes to the steps as it is and stands for
    // the shared logger.
    return std::make_shared<SupportLogsProvider>(
        std::make_shared<FetchSupportTokenStep>(std::move(tokenFetcher), m_logger),
        std::make_shared<UploadLogsStep>(fileManager, logsUploader(), m_logger),
        std::make_shared<SendEmailStep>(std::move(mailSender), m_logger),
        std::make_shared<PrepareLogsStep>(std::move(preparator), archiver(), fileManager, m_logger),
        [] { return std::chrono::system_clock::now(); }, std::move(destination));
}
