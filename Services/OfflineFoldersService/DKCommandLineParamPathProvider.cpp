// The offline actions' path checks for the command line.
#include "Services/OfflineFoldersService/DKCommandLineParamPathProvider.h"

#include <filesystem>

#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Services/OfflineFoldersService/CommandLineParamPathResolver.h"

DKCommandLineParamPathProvider::DKCommandLineParamPathProvider(DKSubscripitionValidator::SubscribedPathsReader subscribedPaths,
                                                               Validators subscribe, Validators unsubscribe,
                                                               Validators include, Validators exclude,
                                                               std::shared_ptr<DKCloudPathValidator> cloudPathValidator)
    : m_subscribedPaths(std::move(subscribedPaths))
    , m_subscribe(std::move(subscribe))
    , m_unsubscribe(std::move(unsubscribe))
    , m_include(std::move(include))
    , m_exclude(std::move(exclude))
    , m_cloud(std::make_shared<DKCloudSubscriptionValidator>(std::move(cloudPathValidator)))
{
}

std::shared_ptr<DKCommandLineParamPathProvider> DKCommandLineParamPathProviderFactory::commandLineParamPathProvider(
    DKSubscripitionValidator::SubscribedPathsReader subscribedPaths, std::shared_ptr<DKCloudPathValidator> cloudPathValidator)
{
    auto excluded = std::make_shared<DKExcludedPathsSubscriptionValidator>(std::vector<std::string>{"/", "/Shared"});
    auto cloud = std::make_shared<DKCloudSubscriptionValidator>(cloudPathValidator);
    auto parent = [&](SubscriptionAction action) {
        return std::make_shared<DKParentPathSubscriptionValidator>(subscribedPaths, action);
    };
    auto partial = [&](SubscriptionAction action) {
        return std::make_shared<DKPartialSubscriptionValidator>(subscribedPaths, action);
    };
    // The cloud check runs last: it is the slow one, and it hands on the cloud's spelling.
    using Validators = DKCommandLineParamPathProvider::Validators;
    Validators subscribe{excluded, std::make_shared<DKPathSubscriptionValidator>(subscribedPaths),
                         parent(SubscriptionAction::subscribe), cloud};
    Validators unsubscribe{parent(SubscriptionAction::unsubscribe)};
    Validators include{excluded, parent(SubscriptionAction::include), partial(SubscriptionAction::include), cloud};
    Validators exclude{excluded, parent(SubscriptionAction::exclude), partial(SubscriptionAction::exclude), cloud};
    return std::make_shared<DKCommandLineParamPathProvider>(subscribedPaths, std::move(subscribe), std::move(unsubscribe),
                                                            std::move(include), std::move(exclude), std::move(cloudPathValidator));
}

Error DKCommandLineParamPathProvider::errorWithMessage(const std::string& message)
{
    return Error::make(CommandLineParamPathResolver::kErrorDomain, -1, message, {{Error::kLocalizedDescriptionKey, message}});
}

Expected<std::string> DKCommandLineParamPathProvider::validatePath(std::string path, const Drive& drive,
                                                                   const Validators& validators)
{
    for (const auto& validator : validators)
        path = TRY(validator->validatePath(path, drive));
    return path;
}

Expected<std::string> DKCommandLineParamPathProvider::pathToSubscribeForPath(const std::string& path, const Drive& drive) const
{
    return validatePath(TRY(CommandLineParamPathResolver(path, drive).resolveSubscribePath()), drive, m_subscribe);
}

Expected<std::vector<std::string>> DKCommandLineParamPathProvider::pathsToUnsubscribeForPath(const std::string& path,
                                                                                            const Drive& drive) const
{
    auto resolved = TRY(validatePath(TRY(CommandLineParamPathResolver(path, drive).resolveUnsubscribePath()), drive, m_unsubscribe));
    std::vector<std::string> paths;
    bool privateRoot = OfflinePathRelations::equals(resolved, CommandLineParamPathResolver::kPrivateRoot);
    for (const auto& entry : m_subscribedPaths(drive.driveID())) {
        if (entry.status() == SubscribedPathStatus::excluded)
            continue;
        if (privateRoot ? OfflinePathRelations::isAtOrUnder(entry.path(), CommandLineParamPathResolver::kPrivateRoot)
                        : OfflinePathRelations::equals(entry.path(), resolved))
            paths.push_back(entry.path());
    }
    if (paths.empty())
        return makeUnexpected(errorWithMessage("No subscription for the given path exists"));
    return paths;
}

Expected<std::string> DKCommandLineParamPathProvider::pathToIncludeForPath(const std::string& path, const Drive& drive) const
{
    return validatePath(TRY(CommandLineParamPathResolver(path, drive).resolveIncludePath()), drive, m_include);
}

Expected<std::string> DKCommandLineParamPathProvider::pathToExcludeForPath(const std::string& path, const Drive& drive) const
{
    return validatePath(TRY(CommandLineParamPathResolver(path, drive).resolveExcludePath()), drive, m_exclude);
}

Expected<std::string> DKCommandLineParamPathProvider::localDirectoryPathForPath(const std::string& path, const Drive& drive) const
{
    auto resolved = TRY(CommandLineParamPathResolver(path, drive).resolveLocalPath());
    std::error_code error;
    auto canonical = std::filesystem::canonical(resolved, error);
    if (error)
        return makeUnexpected(errorWithMessage("Local folder does not exist"));
    if (!std::filesystem::is_directory(canonical, error))
        return makeUnexpected(errorWithMessage("Local path does not refer to a folder"));
    return canonical.string();
}

Expected<std::string> DKCommandLineParamPathProvider::cloudDirectoryPathForPath(const std::string& path, const Drive& drive) const
{
    return m_cloud->validatePath(TRY(CommandLineParamPathResolver(path, drive).resolveCloudPath()), drive);
}
