#include "App/CommandLine/CommandLineDriveConfigurationAdapter.h"

#include <algorithm>
#include <cctype>
#include <future>

namespace {

std::string lowercasedASCII(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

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
    // The placeholder is ASCII: a lower-cased copy finds it at the same byte offsets.
    const std::string placeholder = lowercasedASCII(kUserNamePlaceholder);
    std::string resolved;
    std::string lowered = lowercasedASCII(path);
    std::size_t start = 0;
    for (std::size_t found = lowered.find(placeholder); found != std::string::npos;
         found = lowered.find(placeholder, start)) {
        resolved += path.substr(start, found - start) + drive.username;
        start = found + placeholder.size();
    }
    resolved += path.substr(start);
    if (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    return resolved;
}

Expected<std::optional<std::string>> CommandLineDriveConfigurationAdapter::cloudDirectoryPath(const Drive& drive,
                                                                                             const std::string& path)
{
    if (!m_cloudPathValidator)
        return makeUnexpected(Error::make("com.orvane.commandLine.configuration", -1, kCloudCheckUnavailable));
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = answer->get_future();
    m_cloudPathValidator->validateCloudPath(resolveCloudPath(path, drive), drive,
                                            [answer](std::optional<std::string> found, std::optional<Error>) {
                                                answer->set_value(std::move(found));
                                            });
    if (future.wait_for(DKDriveConfigurer::kCloudPathWait) != std::future_status::ready)
        return makeUnexpected(Error::make("com.orvane.commandLine.configuration", -2, "The cloud did not answer in time"));
    auto found = future.get();
    if (found && found->size() > 1 && found->back() == '/')
        found->pop_back();
    return found;
}

void CommandLineDriveConfigurationAdapter::save(const Drive& drive, const std::string& label,
                                                const std::string& cloudStartPath, Completion completion)
{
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
