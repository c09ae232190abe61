// The path checks run before a cloud path is subscribed, unsubscribed, included or excluded on request of
// the command-line tool: each passes the path on (possibly as the cloud spells it) or refuses it.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Common/Models/SubscribedPath.h"
#include "Platform/Error.h"
#include "Services/OfflineFoldersService/OVSubscriptionActionValidator.h"

class DKCloudPathValidator;

// Interface. Implementations are thread-safe. The path arrives normalised (NFC, one trailing "/" dropped).
class DKSubscripitionValidator {
public:
    // A drive's subscribed paths as the offline service holds them.
    using SubscribedPathsReader = std::function<std::vector<SubscribedPath>(const std::string& driveId)>;

    virtual ~DKSubscripitionValidator() = default;
    // The path the next validator receives, or the refusal.
    virtual Expected<std::string> validatePath(const std::string& path, const Drive& drive) const = 0;
};

// Refuses a fixed set of paths ("/" and "/Shared"), compared ignoring case after normalisation, so
// "/Shared/" is refused like "/Shared".
class DKExcludedPathsSubscriptionValidator final : public DKSubscripitionValidator {
public:
    static constexpr const char* kErrorDomain = "DKExcludedPathsSubscriptionValidator";
    explicit DKExcludedPathsSubscriptionValidator(std::vector<std::string> excludedPaths);
    Expected<std::string> validatePath(const std::string& path, const Drive& drive) const override;

private:
    const std::vector<std::string> m_excludedPaths;
};

// Refuses a path that is subscribed already ("Path is already subscribed") or excluded ("Cannot subscribe
// excluded path").
class DKPathSubscriptionValidator final : public DKSubscripitionValidator {
public:
    static constexpr const char* kErrorDomain = "DKPathSubscriptionValidator";
    explicit DKPathSubscriptionValidator(SubscribedPathsReader subscribedPaths);
    Expected<std::string> validatePath(const std::string& path, const Drive& drive) const override;

private:
    const SubscribedPathsReader m_subscribedPaths;
};

// The rule of the action for the path's nearest subscribed ancestor (the longest strict ancestor).
class DKParentPathSubscriptionValidator final : public DKSubscripitionValidator {
public:
    DKParentPathSubscriptionValidator(SubscribedPathsReader subscribedPaths, SubscriptionAction action);
    Expected<std::string> validatePath(const std::string& path, const Drive& drive) const override;

private:
    const SubscribedPathsReader m_subscribedPaths;
    const std::unique_ptr<OVSubscriptionActionValidator> m_validator;
};

// The rule of the action for the path's own subscription entry.
class DKPartialSubscriptionValidator final : public DKSubscripitionValidator {
public:
    DKPartialSubscriptionValidator(SubscribedPathsReader subscribedPaths, SubscriptionAction action);
    Expected<std::string> validatePath(const std::string& path, const Drive& drive) const override;

private:
    const SubscribedPathsReader m_subscribedPaths;
    const std::unique_ptr<OVSubscriptionActionValidator> m_validator;
};

// Asks the cloud whether the path is a folder; answers it as the cloud spells it. Blocks its caller until
// the cloud answers (the request's own time-outs bound the wait).
class DKCloudSubscriptionValidator final : public DKSubscripitionValidator {
public:
    static constexpr const char* kErrorDomain = "DKCloudSubscriptionValidator";
    static constexpr const char* kMissingText = "Unable to subscribe path that doesn't exist";
    explicit DKCloudSubscriptionValidator(std::shared_ptr<DKCloudPathValidator> cloudPathValidator);
    Expected<std::string> validatePath(const std::string& path, const Drive& drive) const override;

private:
    const std::shared_ptr<DKCloudPathValidator> m_cloudPathValidator;
};
