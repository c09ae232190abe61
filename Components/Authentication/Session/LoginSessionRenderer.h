// The interfaces that connect a login session to what shows it (the login window or the command line)
// and to its owner (the sessions supervisor). All of them are used on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/Authentication/Model/LoginContext.h"
#include "Components/Authentication/Session/LoginSessionOptions.h"
#include "Platform/Error.h"

class LoginSession;

// The supervisor's answer to a completed login: success flag, drive identifier, mount point.
using LoginCompletionAnswer = std::function<void(bool success, const std::string& driveId, const std::string& mountPoint)>;

// Implemented by LoginSession: how a renderer and its screens reach the session. Queue: main.
class LoginSessionRendererDelegate {
public:
    virtual ~LoginSessionRendererDelegate() = default;
    virtual LoginContextPtr context() const = 0;
    virtual std::shared_ptr<const LoginSessionOptions> options() const = 0;
    virtual std::optional<LoginStep> currentStep() const = 0;
    // After the screen recorded the user's input in the context: resumes the chain; the completion gets
    // the error the screen shows when it stays.
    virtual void resume(std::function<void(std::optional<Error>)> completion) = 0;
    // Start over with another account (when the options allow it).
    virtual void startOver() = 0;
    // The completed step was reached: the supervisor makes the drive and answers.
    virtual void didReachCompletedStep(LoginCompletionAnswer answer) = 0;
    // The interface is gone: the supervisor forgets the session.
    virtual void rendererDidClose() = 0;
    // Another login in the same interface ("Add another drive"): the supervisor gives the session a new
    // context and starts it again.
    virtual void requestRestart() {}
};

// Shows a login. Queue: main.
class LoginSessionRenderer {
public:
    virtual ~LoginSessionRenderer() = default;
    virtual void setDelegate(std::weak_ptr<LoginSessionRendererDelegate> delegate) = 0;
    virtual void show() = 0;
    virtual void bringToFront() = 0;
    // Ends the interface; the renderer then reports rendererDidClose() to its delegate.
    virtual void close() = 0;
    // An absent step means the flow cannot continue: the renderer logs it and closes.
    virtual void render(const std::optional<LoginStep>& step, const std::optional<Error>& error, bool animated) = 0;
};

// Implemented by the sessions supervisor. Queue: main.
class LoginSessionDelegate {
public:
    virtual ~LoginSessionDelegate() = default;
    virtual void loginSessionDidComplete(LoginSession& session, const LoginContextPtr& context, LoginCompletionAnswer answer) = 0;
    virtual void loginSessionDidFinish(LoginSession& session) = 0;
    virtual bool loginSessionShouldAuthenticate(LoginSession& session, const LoginContext& context) = 0;
    virtual void loginSessionDidRequestRestart(LoginSession& session) = 0;
    // The session's current step changed (the supervisor follows the single-sign-on wait with it).
    virtual void loginSessionDidChangeStep(LoginSession& session) {}
};
