// The seven subscription rules, each one row of outcomes by the subscription's status.
#include "Services/OfflineFoldersService/OVSubscriptionActionValidator.h"

namespace {
// Negative because the refusal codes start at 0 (notExcluded); a refusal numbered -1 would read as
// permission.
constexpr int kAllowed = -1;

// Outcomes when there is no subscription, when it is synced, pending, excluded, or of another status.
struct Rule {
    // Plain ints, so that kAllowed can stand beside the ActionError codes. The rows below are
    // filled by position, so reordering these fields changes the meaning of each rule without a
    // compile error.
    int none, synced, pending, excluded, other;
};

// Picks one column of the row and turns it into a Status. With kPartialInclude, a pending entry
// gives notExcluded (0) and so an error with code 0, while an excluded entry gives -1 and success.
Status validateWithRule(const Rule& rule, const std::optional<SubscribedPath>& subscription)
{
    // Starting from other gives statuses without a branch, such as stashed or removed, a defined
    // outcome.
    int outcome = rule.other;
    if (!subscription)
        outcome = rule.none;
    else if (subscription->status() == SubscribedPathStatus::synced)
        outcome = rule.synced;
    else if (subscription->status() == SubscribedPathStatus::pending)
        outcome = rule.pending;
    else if (subscription->status() == SubscribedPathStatus::excluded)
        outcome = rule.excluded;
    if (outcome == kAllowed)
        return {};
    // kAllowed is the one value in the rows that is no Code, and it has already returned, so the
    // cast yields a named code.
    return makeUnexpected(ActionError::make(static_cast<ActionError::Code>(outcome)));
}

using E = ActionError;
// Only the lack of a subscribed ancestor allows it; the ancestor's status makes no difference.
constexpr Rule kParentSubscribe{kAllowed, E::parentSubscribed, E::parentSubscribed, E::parentSubscribed, E::parentSubscribed};
// A synced ancestor has its own code, so a child of a working subscription gets a more exact
// message than the other cases.
constexpr Rule kParentUnsubscribe{kAllowed, E::unsubscribeOfSubscribedChild, E::parentSubscribed, E::parentSubscribed,
                                  E::parentSubscribed};
constexpr Rule kParentInclude{E::parentNotSubscribed, kAllowed, E::parentNotSubscribed, E::parentNotSubscribed,
                              E::parentNotSubscribed};
// Differs from kParentInclude only without an ancestor: excludeOfUnsubscribed (7) instead of
// parentNotSubscribed (2).
constexpr Rule kParentExclude{E::excludeOfUnsubscribed, kAllowed, E::parentNotSubscribed, E::parentNotSubscribed,
                              E::parentNotSubscribed};
// A path without an entry of its own counts as included already, hence alreadyIncluded rather than
// notExcluded.
constexpr Rule kPartialInclude{E::alreadyIncluded, E::notExcluded, E::notExcluded, kAllowed, E::notExcluded};
// Allowed without an entry and while one is pending. A stashed, removed or unsubscribing entry
// falls under other and gives notIncluded.
constexpr Rule kPartialExclude{kAllowed, E::excludeOfSubscribed, kAllowed, E::alreadyExcluded, E::notIncluded};
// All columns are equal, so the subscription passed in has no influence.
constexpr Rule kAlwaysFailing{E::unimplemented, E::unimplemented, E::unimplemented, E::unimplemented, E::unimplemented};
}

Status ParentSubscribeActionValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kParentSubscribe, subscription);
}

Status ParentUnsubscribeActionValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kParentUnsubscribe, subscription);
}

Status ParentIncludeActionValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kParentInclude, subscription);
}

Status ParentExcludeActionValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kParentExclude, subscription);
}

Status PartialIncludeActionValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kPartialInclude, subscription);
}

Status PartialExcludeActionValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kPartialExclude, subscription);
}

Status AlwaysFailingValidator::validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const
{
    return validateWithRule(kAlwaysFailing, subscription);
}

std::string ActionError::text(Code code)
{
    // Without a default label, compilers can warn when a new code has no text.
    switch (code) {
    case notExcluded: return "Path is not excluded from subscription";
    case notIncluded: return "Path is not included to subscription";
    case parentNotSubscribed: return "Parent is not subscribed";
    case parentSubscribed: return "Parent is subscribed";
    case alreadyIncluded: return "Path is already included";
    case alreadyExcluded: return "Path is already excluded";
    case excludeOfSubscribed: return "Cannot exclude subscribed path";
    case excludeOfUnsubscribed: return "Cannot exclude unsubscribed path";
    case unsubscribeOfSubscribedChild: return "Cannot unsubscribe a child of subscribed path";
    case unimplemented: return "This case is not yet implemented";
    }
    // Reached only by a number outside the enum, cast to Code.
    return "This case is not yet implemented";
}

// The text serves both as the message and as the localized description, and the enum value becomes
// the error's code: alreadyExcluded gives code 5 and "Path is already excluded".
Error ActionError::make(Code code)
{
    auto message = text(code);
    return Error::make(kDomain, code, message, {{Error::kLocalizedDescriptionKey, message}});
}

std::unique_ptr<OVSubscriptionActionValidator> ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(
    SubscriptionAction action)
{
    switch (action) {
    case SubscriptionAction::subscribe: return std::make_unique<ParentSubscribeActionValidator>();
    case SubscriptionAction::unsubscribe: return std::make_unique<ParentUnsubscribeActionValidator>();
    case SubscriptionAction::include: return std::make_unique<ParentIncludeActionValidator>();
    case SubscriptionAction::exclude: return std::make_unique<ParentExcludeActionValidator>();
    }
    // Reached only by a value outside the four actions, such as one cast from an int. Callers get
    // a validator that refuses instead of a null pointer.
    return std::make_unique<AlwaysFailingValidator>();
}

std::unique_ptr<OVSubscriptionActionValidator> PartialSubscriptionActionValidatorFactory::makeActionValidatorWithAction(
    SubscriptionAction action)
{
    switch (action) {
    case SubscriptionAction::include: return std::make_unique<PartialIncludeActionValidator>();
    case SubscriptionAction::exclude: return std::make_unique<PartialExcludeActionValidator>();
    // Subscribe and unsubscribe land here, as does any value outside the enum.
    default: return std::make_unique<AlwaysFailingValidator>();
    }
}
