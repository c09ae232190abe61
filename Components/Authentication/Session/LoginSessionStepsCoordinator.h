// Runs a login's ordered step handlers from a given index. The one coordinator,
// NewDriveLoginSessionStepsCoordinator, serves every intent.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/LoginStepHandler.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class LoginSessionStepsCoordinator {
public:
    virtual ~LoginSessionStepsCoordinator() = default;
    // Whether a password (or single sign-on) is needed for a context; set by the session.
    virtual void setSessionRequiresAuthentication(std::optional<ContextPredicate> predicate) = 0;
    virtual std::vector<LoginStepHandlerPtr> steps() = 0;
    // From `index`: that handler, with a `next` that runs from index + 1; past the last handler, the
    // completion with no step and no error.
    void runSteps(size_t index, const LoginContextPtr& context, LoginStepHandler::Completion completion);
};

// Thread-safe: all methods; the handler list is built on first use and kept (guarded by m_mutex).
class NewDriveLoginSessionStepsCoordinator final : public LoginSessionStepsCoordinator,
                                                   public std::enable_shared_from_this<NewDriveLoginSessionStepsCoordinator> {
public:
    explicit NewDriveLoginSessionStepsCoordinator(std::shared_ptr<LoginRequestersFactoryProtocol> requestersFactory);

    void setSessionRequiresAuthentication(std::optional<ContextPredicate> predicate) override;
    std::vector<LoginStepHandlerPtr> steps() override;
    // The session's answer for the context; true when none is set.
    bool requiresAuthentication(const LoginContext& context) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_requestersFactory;

    mutable Mutex m_mutex;
    std::optional<ContextPredicate> m_sessionRequiresAuthentication GUARDED_BY(m_mutex);
    std::vector<LoginStepHandlerPtr> m_steps GUARDED_BY(m_mutex);
};
