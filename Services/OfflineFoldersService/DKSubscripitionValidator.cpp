// The five path checks of the subscription actions.
#include "Services/OfflineFoldersService/DKSubscripitionValidator.h"

#include <condition_variable>
#include <mutex>

#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Platform/Dispatch/Mutex.h"

namespace {
Error refusal(const char* domain, const std::string& text)
{
    return Error::make(domain, -1, text, {{Error::kLocalizedDescriptionKey, text}});
}
}

DKExcludedPathsSubscriptionValidator::DKExcludedPathsSubscriptionValidator(std::vector<std::string> excludedPaths)
    : m_excludedPaths(std::move(excludedPaths))
{
}

Expected<std::string> DKExcludedPathsSubscriptionValidator::validatePath(const std::string& path, const Drive&) const
{
    auto normalized = SubscribedPath::normalizedPath(path);
    for (const auto& excluded : m_excludedPaths)
        if (OfflinePathRelations::equals(normalized, excluded))
            return makeUnexpected(refusal(kErrorDomain, excluded + " cannot be subscribed"));
    return path;
}

DKPathSubscriptionValidator::DKPathSubscriptionValidator(SubscribedPathsReader subscribedPaths)
    : m_subscribedPaths(std::move(subscribedPaths))
{
}

Expected<std::string> DKPathSubscriptionValidator::validatePath(const std::string& path, const Drive& drive) const
{
    for (const auto& entry : m_subscribedPaths(drive.driveID())) {
        if (!OfflinePathRelations::equals(entry.path(), path))
            continue;
        return makeUnexpected(refusal(kErrorDomain, entry.status() == SubscribedPathStatus::excluded
                                                        ? "Cannot subscribe excluded path"
                                                        : "Path is already subscribed"));
    }
    return path;
}

DKParentPathSubscriptionValidator::DKParentPathSubscriptionValidator(SubscribedPathsReader subscribedPaths,
                                                                     SubscriptionAction action)
    : m_subscribedPaths(std::move(subscribedPaths))
    , m_validator(ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(action))
{
}

Expected<std::string> DKParentPathSubscriptionValidator::validatePath(const std::string& path, const Drive& drive) const
{
    std::optional<SubscribedPath> parent;
    for (const auto& entry : m_subscribedPaths(drive.driveID()))
        if (OfflinePathRelations::isAncestor(entry.path(), path) && (!parent || entry.path().size() > parent->path().size()))
            parent = entry;
    TRY(m_validator->validateActionWithSubscribedPath(parent));
    return path;
}

DKPartialSubscriptionValidator::DKPartialSubscriptionValidator(SubscribedPathsReader subscribedPaths,
                                                               SubscriptionAction action)
    : m_subscribedPaths(std::move(subscribedPaths))
    , m_validator(PartialSubscriptionActionValidatorFactory::makeActionValidatorWithAction(action))
{
}

Expected<std::string> DKPartialSubscriptionValidator::validatePath(const std::string& path, const Drive& drive) const
{
    std::optional<SubscribedPath> own;
    for (const auto& entry : m_subscribedPaths(drive.driveID()))
        if (OfflinePathRelations::equals(entry.path(), path)) {
            own = entry;
            break;
        }
    TRY(m_validator->validateActionWithSubscribedPath(own));
    return path;
}

DKCloudSubscriptionValidator::DKCloudSubscriptionValidator(std::shared_ptr<DKCloudPathValidator> cloudPathValidator)
    : m_cloudPathValidator(std::move(cloudPathValidator))
{
}

Expected<std::string> DKCloudSubscriptionValidator::validatePath(const std::string& path, const Drive& drive) const
{
    if (!m_cloudPathValidator)
        return makeUnexpected(refusal(kErrorDomain, kMissingText));
    struct Answer {
        Mutex mutex;
        std::condition_variable_any done;
        bool finished GUARDED_BY(mutex) = false;
        std::optional<std::string> path GUARDED_BY(mutex);
        std::optional<Error> error GUARDED_BY(mutex);
    };
    auto answer = std::make_shared<Answer>();
    m_cloudPathValidator->validateCloudPath(path, drive, [answer](std::optional<std::string> found, std::optional<Error> error) {
        MutexLock lock(answer->mutex);
        answer->path = std::move(found);
        answer->error = std::move(error);
        answer->finished = true;
        answer->done.notify_all();
    });
    MutexLock lock(answer->mutex);
    answer->done.wait(lock, [&]() REQUIRES(answer->mutex) { return answer->finished; });
    if (answer->path)
        return SubscribedPath::normalizedPath(*answer->path);
    if (answer->error)
        return makeUnexpected(*answer->error);
    return makeUnexpected(refusal(kErrorDomain, kMissingText));
}
