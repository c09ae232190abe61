// The seven subscription rules, each one row of outcomes by the subscription's status.
#include "Services/OfflineFoldersService/OVSubscriptionActionValidator.h"

namespace {
constexpr int kAllowed = -1;

// Outcomes when there is no subscription, when it is synced, pending, excluded, or of another status.
struct Rule {
    int none, synced, pending, excluded, other;
};

class RuleValidator final : public OVSubscriptionActionValidator {
public:
    explicit RuleValidator(Rule rule) : m_rule(rule) {}
    Status validateActionWithSubscribedPath(const std::optional<SubscribedPath>& subscription) const override
    {
        int outcome = m_rule.other;
        if (!subscription)
            outcome = m_rule.none;
        else if (subscription->status() == SubscribedPathStatus::synced)
            outcome = m_rule.synced;
        else if (subscription->status() == SubscribedPathStatus::pending)
            outcome = m_rule.pending;
        else if (subscription->status() == SubscribedPathStatus::excluded)
            outcome = m_rule.excluded;
        if (outcome == kAllowed)
            return {};
        return makeUnexpected(ActionError::make(static_cast<ActionError::Code>(outcome)));
    }

private:
    const Rule m_rule;
};

using E = ActionError;
constexpr Rule kParentSubscribe{kAllowed, E::parentSubscribed, E::parentSubscribed, E::parentSubscribed, E::parentSubscribed};
constexpr Rule kParentUnsubscribe{kAllowed, E::unsubscribeOfSubscribedChild, E::parentSubscribed, E::parentSubscribed,
                                  E::parentSubscribed};
constexpr Rule kParentInclude{E::parentNotSubscribed, kAllowed, E::parentNotSubscribed, E::parentNotSubscribed,
                              E::parentNotSubscribed};
constexpr Rule kParentExclude{E::excludeOfUnsubscribed, kAllowed, E::parentNotSubscribed, E::parentNotSubscribed,
                              E::parentNotSubscribed};
constexpr Rule kPartialInclude{E::alreadyIncluded, E::notExcluded, E::notExcluded, kAllowed, E::notExcluded};
constexpr Rule kPartialExclude{kAllowed, E::excludeOfSubscribed, kAllowed, E::alreadyExcluded, E::notIncluded};
constexpr Rule kAlwaysFailing{E::unimplemented, E::unimplemented, E::unimplemented, E::unimplemented, E::unimplemented};
}

std::string ActionError::text(Code code)
{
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
    return "This case is not yet implemented";
}

Error ActionError::make(Code code)
{
    auto message = text(code);
    return Error::make(kDomain, code, message, {{Error::kLocalizedDescriptionKey, message}});
}

std::unique_ptr<OVSubscriptionActionValidator> ParentSubscriptionActionValidatorFactory::makeActionValidatorWithAction(
    SubscriptionAction action)
{
    switch (action) {
    case SubscriptionAction::subscribe: return std::make_unique<RuleValidator>(kParentSubscribe);
    case SubscriptionAction::unsubscribe: return std::make_unique<RuleValidator>(kParentUnsubscribe);
    case SubscriptionAction::include: return std::make_unique<RuleValidator>(kParentInclude);
    case SubscriptionAction::exclude: return std::make_unique<RuleValidator>(kParentExclude);
    }
    return std::make_unique<RuleValidator>(kAlwaysFailing);
}

std::unique_ptr<OVSubscriptionActionValidator> PartialSubscriptionActionValidatorFactory::makeActionValidatorWithAction(
    SubscriptionAction action)
{
    switch (action) {
    case SubscriptionAction::include: return std::make_unique<RuleValidator>(kPartialInclude);
    case SubscriptionAction::exclude: return std::make_unique<RuleValidator>(kPartialExclude);
    default: return std::make_unique<RuleValidator>(kAlwaysFailing);
    }
}
