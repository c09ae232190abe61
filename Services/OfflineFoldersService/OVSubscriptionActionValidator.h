// The subscription rules: what may be done to a cloud path given the one subscription that matters for it
// (its nearest subscribed ancestor, or its own entry). Stateless rules picked by action; a refusal is an
// ActionError.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Models/SubscribedPath.h"
#include "Platform/Error.h"

enum class SubscriptionAction : int { subscribe = 0, unsubscribe = 1, include = 2, exclude = 3 };

// The refusals of the rules; an Error of domain kDomain with the case number as code.
class ActionError {
public:
    static constexpr const char* kDomain = "ActionError";
    enum Code : int {
        notExcluded = 0,
        notIncluded = 1,
        parentNotSubscribed = 2,
        parentSubscribed = 3,
        alreadyIncluded = 4,
        alreadyExcluded = 5,
        excludeOfSubscribed = 6,
        excludeOfUnsubscribed = 7,
        unsubscribeOfSubscribedChild = 8,
        unimplemented = 9,
    };
    static Error make(Code code);
    static std::string text(Code code);
};

// Interface; implementations are stateless and thread-safe.
class OVSubscriptionActionValidator {
public:
    virtual ~OVSubscriptionActionValidator() = default;
    // Allowed, or the ActionError of the refusal.
    virtual Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const = 0;
};

// A subscription is refused under any subscribed ancestor.
class ParentSubscribeActionValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// An unsubscription is refused inside a synced subscription (a child) and under any other.
class ParentUnsubscribeActionValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// An include needs a synced subscribed ancestor.
class ParentIncludeActionValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// An exclude needs a synced subscribed ancestor.
class ParentExcludeActionValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// An include needs the path's own entry to be excluded.
class PartialIncludeActionValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// An exclude is refused for a synced or an already excluded entry.
class PartialExcludeActionValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// Refuses everything (a rule that does not apply to the action).
class AlwaysFailingValidator final : public OVSubscriptionActionValidator {
public:
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override;
};

// The rules for the nearest subscribed ancestor of a path.
class ParentSubscriptionActionValidatorFactory {
public:
    static std::unique_ptr<OVSubscriptionActionValidator> makeActionValidatorWithAction(SubscriptionAction action);
};

// The rules for a path's own subscription entry (include and exclude; the others always refuse).
class PartialSubscriptionActionValidatorFactory {
public:
    static std::unique_ptr<OVSubscriptionActionValidator> makeActionValidatorWithAction(SubscriptionAction action);
};
