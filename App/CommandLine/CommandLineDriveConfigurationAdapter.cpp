/*
 * Translates the command line's drive configuration calls into calls on the drive configurer, the
 * drives service and the cloud path validator. A caller normally checks the label, then the cloud
 * path, then saves. The cloud check turns the validator's callback into a blocking answer with a
 * promise, while the save stays asynchronous and reports through its completion.
 */
#include "App/CommandLine/CommandLineDriveConfigurationAdapter.h"

#include <future>

#include "Services/OfflineFoldersService/CommandLineParamPathResolver.h"

CommandLineDriveConfigurationAdapter::CommandLineDriveConfigurationAdapter(std::shared_ptr<DKDriveConfigurer> configurer,
                                                                           std::shared_ptr<DKDrivesService> drivesService,
                                                                           std::shared_ptr<DKCloudPathValidator> cloudPathValidator)
    : m_configurer(std::move(configurer)),
      m_drivesService(std::move(drivesService)),
      m_cloudPathValidator(std::move(cloudPathValidator))
{
}

CommandLineLabelValidation CommandLineDriveConfigurationAdapter::validate(const Drive& drive, const std::string& label)
{
    // A result without a case of its own leaves the switch and counts as valid, so a new
    // configurer result needs its case here.
    switch (m_configurer->validateWithDrive(drive, label)) {
    case DKDriveConfigurationValidationResult::exists: return CommandLineLabelValidation::exists;
    case DKDriveConfigurationValidationResult::invalidLength: return CommandLineLabelValidation::invalidLength;
    case DKDriveConfigurationValidationResult::invalidStructure: return CommandLineLabelValidation::invalidStructure;
    case DKDriveConfigurationValidationResult::valid: break;
    }
    return CommandLineLabelValidation::valid;
}

std::string CommandLineDriveConfigurationAdapter::resolveCloudPath(const std::string& path, const Drive& drive)
{
    // The command line's one resolver; a path it refuses (a user name that is not one plain component)
    // stays as typed, so the cloud check refuses it.
    return CommandLineParamPathResolver(path, drive).resolveCloudPath().value_or(path);
}

Expected<std::optional<std::string>> CommandLineDriveConfigurationAdapter::cloudDirectoryPath(const Drive& drive,
                                                                                             const std::string& path)
{
    if (!m_cloudPathValidator)
        return makeUnexpected(Error::make("com.orvane.commandLine.configuration", -1, kCloudCheckUnavailable));
    // Shared with the callback because the wait below can give up first: a late answer then still
    // finds a live promise to fill, and its value is dropped together with the promise.
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = answer->get_future();
    auto resolved = CommandLineParamPathResolver(path, drive).resolveCloudPath();
    if (!resolved)
        return makeUnexpected(resolved.error());
    m_cloudPathValidator->validateCloudPath(*resolved, drive,
                                            [answer](std::optional<std::string> found, std::optional<Error>) {
                                                answer->set_value(std::move(found));
                                            });
    // Runs on the caller's thread, so the callback must come from another one or before the wait,
    // or the call lasts the full time and fails.
    if (future.wait_for(DKDriveConfigurer::kCloudPathWait) != std::future_status::ready)
        return makeUnexpected(Error::make("com.orvane.commandLine.configuration", -2, "The cloud did not answer in time"));
    auto found = future.get();
    // "/Team/" becomes "/Team"; "/" has length 1 and stays.
    if (found && found->size() > 1 && found->back() == '/')
        found->pop_back();
    return found;
}

void CommandLineDriveConfigurationAdapter::save(const Drive& drive, const std::string& label,
                                                const std::string& cloudStartPath, Completion completion)
{
    // The configurer gets the service's own drive object when one is loaded. Otherwise a copy is
    // made, because the caller's reference may end before the save completes.
    auto loaded = m_drivesService->loadedDrive(drive.driveUUID);
    if (!loaded)
        loaded = std::make_shared<Drive>(drive);
    m_configurer->saveConfigurationWithDrive(loaded, label, cloudStartPath, [completion](Status saved) {
        if (!completion)
            return;
        if (saved)
            completion(std::nullopt);
        else
            completion(saved.error());
    });
}
