// Runs one login: holds its context, asks the chain of step handlers what the user must do next, has the
// renderer show it, and resumes the chain whenever the user's input changed the context.
#pragma once

#include <memory>
#include <optional>

#include "Components/Authentication/Session/LoginSessionRenderer.h"
#include "Components/Authentication/Session/LoginSessionStepsCoordinator.h"

// Owned by the sessions supervisor (std::shared_ptr; closures hold it weakly). Queue: main (handler
// outcomes are moved to the main queue before they touch the session).
class LoginSession final : public LoginSessionRendererDelegate, public std::enable_shared_from_this<LoginSession> {
public:
    // Makes itself the renderer's delegate and answers the coordinator's should-authenticate question
    // through its own delegate (true when the session or its delegate is gone).
    static std::shared_ptr<LoginSession> create(LoginContextPtr context, std::shared_ptr<LoginSessionRenderer> renderer,
                                                std::shared_ptr<LoginSessionStepsCoordinator> stepsCoordinator,
                                                std::shared_ptr<const LoginSessionOptions> options);

    void setDelegate(std::weak_ptr<LoginSessionDelegate> delegate) { m_delegate = std::move(delegate); }
    // Runs the chain from the first handler, then shows the outcome (not animated).
    void start();
    // Runs the chain from the first handler; the completion gets the error when the screen stays.
    void start(std::function<void(std::optional<Error>)> completion);
    // A code returned by single sign-on: taken only while the session shows the sso step and, when the
    // return carries a transaction, only for this login's transaction. True when taken.
    bool continueSingleSignOn(const std::string& authCode, const std::optional<std::string>& transactionId);
    // Whether this session is a login of the same user at the same domain as the given context.
    bool matches(const LoginContext& other) const;
    // Replaces the context (restart with a new drive).
    void setContext(LoginContextPtr context) { m_context = std::move(context); }
    const std::shared_ptr<LoginSessionRenderer>& renderer() const { return m_renderer; }

    // LoginSessionRendererDelegate
    LoginContextPtr context() const override { return m_context; }
    std::shared_ptr<const LoginSessionOptions> options() const override { return m_options; }
    std::optional<LoginStep> currentStep() const override { return m_currentStep; }
    void resume(std::function<void(std::optional<Error>)> completion) override { start(std::move(completion)); }
    void startOver() override;
    void didReachCompletedStep(LoginCompletionAnswer answer) override;
    void rendererDidClose() override;
    void requestRestart() override;

    LoginSession(LoginContextPtr context, std::shared_ptr<LoginSessionRenderer> renderer,
                 std::shared_ptr<LoginSessionStepsCoordinator> stepsCoordinator,
                 std::shared_ptr<const LoginSessionOptions> options);

private:
    using Outcome = std::function<void(std::optional<LoginStep>, std::optional<Error>)>;
    // Runs the chain; the outcome is posted to the main queue.
    void run(Outcome outcome);
    void setCurrentStep(std::optional<LoginStep> step);

    // Set once at creation.
    const std::shared_ptr<LoginSessionRenderer> m_renderer;
    const std::shared_ptr<LoginSessionStepsCoordinator> m_stepsCoordinator;
    const std::shared_ptr<const LoginSessionOptions> m_options;

    // Main queue only.
    LoginContextPtr m_context;
    std::weak_ptr<LoginSessionDelegate> m_delegate;
    std::optional<LoginStep> m_currentStep;
};

using LoginSessionPtr = std::shared_ptr<LoginSession>;
