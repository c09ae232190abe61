// Checks a command-line path for an offline action: resolves it (CommandLineParamPathResolver), then runs
// the action's validators one after the other, each on the path the one before returned, stopping at the
// first refusal. Also finds the subscriptions an unsubscribe removes and checks local folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Services/OfflineFoldersService/DKSubscripitionValidator.h"

class DKCloudPathValidator;

// Thread-safe; blocks its caller while a cloud check runs.
class DKCommandLineParamPathProvider {
public:
    using Validators = std::vector<std::shared_ptr<DKSubscripitionValidator>>;

    DKCommandLineParamPathProvider(DKSubscripitionValidator::SubscribedPathsReader subscribedPaths, Validators subscribe,
                                   Validators unsubscribe, Validators include, Validators exclude,
                                   std::shared_ptr<DKCloudPathValidator> cloudPathValidator);
    Expected<std::string> pathToSubscribeForPath(const std::string& path, const Drive& drive) const;
    // The subscriptions to remove: the path's own, or for "/Private" every one inside it.
    Expected<std::vector<std::string>> pathsToUnsubscribeForPath(const std::string& path, const Drive& drive) const;
    Expected<std::string> pathToIncludeForPath(const std::string& path, const Drive& drive) const;
    Expected<std::string> pathToExcludeForPath(const std::string& path, const Drive& drive) const;
    // The folder to connect: made canonical (symbolic links and ".." resolved) and required to be a folder.
    Expected<std::string> localDirectoryPathForPath(const std::string& path, const Drive& drive) const;
    // The cloud folder as the cloud spells it, without a trailing "/".
    Expected<std::string> cloudDirectoryPathForPath(const std::string& path, const Drive& drive) const;

    static Error errorWithMessage(const std::string& message);

private:
    static Expected<std::string> validatePath(std::string path, const Drive& drive, const Validators& validators);

    // Set once in the constructor.
    const DKSubscripitionValidator::SubscribedPathsReader m_subscribedPaths;
    const Validators m_subscribe;
    const Validators m_unsubscribe;
    const Validators m_include;
    const Validators m_exclude;
    const std::shared_ptr<DKCloudSubscriptionValidator> m_cloud;
};

// Builds the command line's path provider with the standard sets: subscribe: "/" and "/Shared", already
// subscribed, parent, cloud; unsubscribe: parent; include and exclude: "/" and "/Shared", parent, own
// entry, cloud. The cloud validator is shared by every set and the provider.
class DKCommandLineParamPathProviderFactory {
public:
    static std::shared_ptr<DKCommandLineParamPathProvider> commandLineParamPathProvider(
        DKSubscripitionValidator::SubscribedPathsReader subscribedPaths, std::shared_ptr<DKCloudPathValidator> cloudPathValidator);
};
