// Pages per step, the completed step's hand-over, and the pages' actions.
#include "Components/Authentication/LoginScreens/ViewBasedLoginSessionRenderer.h"

#include "Common/Logger/Logger.h"
#include "Components/Authentication/Session/StepHandlers/LoginStepSupport.h"
#include "Components/Authentication/Strings/LoginStrings.h"
#include "Platform/Dispatch/DispatchQueue.h"

// The renderer has to be owned by a shared_ptr before use: window(), screenFor() and the callbacks
// take weak_from_this(), which is empty for an object on the stack or in a unique_ptr.
std::shared_ptr<ViewBasedLoginSessionRenderer> ViewBasedLoginSessionRenderer::create(
    std::shared_ptr<const LoginSessionOptions> options, Dependencies dependencies, WindowMaking makeWindow)
{
    return std::make_shared<ViewBasedLoginSessionRenderer>(std::move(options), std::move(dependencies), std::move(makeWindow));
}

ViewBasedLoginSessionRenderer::ViewBasedLoginSessionRenderer(std::shared_ptr<const LoginSessionOptions> options,
                                                             Dependencies dependencies, WindowMaking makeWindow)
    : m_options(std::move(options)), m_dependencies(std::move(dependencies)), m_makeWindow(std::move(makeWindow))
{
}

LoginWindowPort& ViewBasedLoginSessionRenderer::window()
{
    // Made here and not in the constructor, where weak_from_this() would still be empty. The
    // window gets a weak pointer because the renderer owns the window; a strong one would keep
    // both alive.
    if (!m_window)
        m_window = m_makeWindow(weak_from_this());
    return *m_window;
}

// An injected queue takes precedence over the application's. With the latter the block is queued
// even when the caller is already on the main queue, so it runs after the caller has returned.
void ViewBasedLoginSessionRenderer::onMainQueue(std::function<void()> block) const
{
    if (m_dependencies.mainQueue)
        m_dependencies.mainQueue(std::move(block));
    else
        DispatchQueue::main()->async(std::move(block));
}

void ViewBasedLoginSessionRenderer::show() { window().showWindow(); }

void ViewBasedLoginSessionRenderer::bringToFront() { window().bringToFront(); }

void ViewBasedLoginSessionRenderer::close()
{
    // Tests the member instead of calling window(), which would make a window just to close it.
    if (m_window)
        m_window->closeWindow();
}

void ViewBasedLoginSessionRenderer::windowWillClose()
{
    if (auto delegate = m_delegate.lock())
        delegate->rendererDidClose();
}

// Makes the page model for a step and hands it this renderer as flow delegate, weakly, since the
// window that shows the page belongs to the renderer. The error reaches only the username, domain
// and password pages.
std::optional<LoginScreen> ViewBasedLoginSessionRenderer::screenFor(const LoginStep& step, const std::optional<Error>& error)
{
    auto self = weak_from_this();
    // Absent options count as "may not restart", the same reading as in startOver() and
    // restartOrClose().
    bool restarting = m_options && m_options->allowsRestarting;
    const OrvaneDomain& orvaneDomain = m_dependencies.orvaneDomain ? *m_dependencies.orvaneDomain : OrvaneDomain::shared();
    switch (step.kind) {
    case LoginStep::Kind::username:
        return std::make_shared<UsernameOrEmailViewModel>(step.username, error, self);
    case LoginStep::Kind::domain:
        return std::make_shared<DomainViewModel>(step.username.value_or(Username::plain("")), step.domainUrl, restarting,
                                                 error, self, orvaneDomain);
    case LoginStep::Kind::chooseDomain:
        return std::make_shared<ChooseDomainViewModel>(step.domains, step.username, restarting, self);
    case LoginStep::Kind::sso: {
        // The return from the browser must name the transaction this login waits on (the one the
        // supervisor announced), so the start page carries the context's pending transaction.
        std::string transactionId;
        // Without a delegate or a context the id stays empty and the page is still made.
        if (auto delegate = m_delegate.lock())
            if (auto context = delegate->context())
                transactionId = loginsteps::transactionIdFor(*context);
        return std::make_shared<SingleSignOnViewModel>(step.domain.value_or(Domain{}), step.deviceId, transactionId,
                                                       m_dependencies.urlOpener, m_dependencies.underUITests, restarting,
                                                       step.username, self);
    }
    case LoginStep::Kind::password:
        return std::make_shared<PasswordViewModel>(step.username, step.domainName, step.domainUrl.value_or(""), restarting,
                                                   error, self);
    case LoginStep::Kind::tfa: {
        auto model = std::make_shared<TwoFactorAuthenticationViewModel>(step.domain.value_or(Domain{}), step.authCode,
                                                                        restarting, self);
        // The model stores this handler, so it captures the renderer weakly. The error itself is
        // not shown: a two-factor failure leads to a new start or to closing. That is queued, not
        // done in place, because it can take away the page whose model is still running the
        // handler; the weak pointer is locked again inside the block, as the renderer may be gone
        // by then.
        model->setErrorHandler([self](const Error&) {
            auto alive = self.lock();
            if (!alive)
                return;
            alive->onMainQueue([self] {
                if (auto renderer = self.lock())
                    renderer->restartOrClose();
            });
        });
        return model;
    }
    case LoginStep::Kind::forgotPassword:
        return std::make_shared<ForgotPasswordViewModel>(step.username, step.domainName, step.domainUrl.value_or(""), self);
    // A waiting page, replaced or closed once the drive operation answers in
    // driveOperationDidAnswer().
    case LoginStep::Kind::completed:
        return std::make_shared<LoginProgressViewModel>(LoginStrings::settingUpYourDrive(), std::nullopt, self);
    }
    // Reached only by a kind outside the enumerators above; render() then leaves the current page
    // in place.
    return std::nullopt;
}

namespace {
// The username page enters from the side opposite to the pages that follow it, which gives a sense
// of going back and forth. The web, browser and final pages fade.
LoginTransitionStyle transitionFor(LoginStep::Kind kind)
{
    switch (kind) {
    case LoginStep::Kind::username: return LoginTransitionStyle::slideFromLeft;
    case LoginStep::Kind::domain:
    case LoginStep::Kind::chooseDomain:
    case LoginStep::Kind::password:
    case LoginStep::Kind::forgotPassword: return LoginTransitionStyle::slideFromRight;
    case LoginStep::Kind::sso:
    case LoginStep::Kind::tfa:
    case LoginStep::Kind::completed: return LoginTransitionStyle::crossFade;
    }
    return LoginTransitionStyle::crossFade;
}
}  // namespace

// Entry point for each step. An absent step is logged and closes the window, and the error passed
// with it is not used. Otherwise the page is placed with its transition: a password step slides
// from the right when animated is true and appears without a transition when it is false.
void ViewBasedLoginSessionRenderer::render(const std::optional<LoginStep>& step, const std::optional<Error>& error,
                                           bool animated)
{
    if (!step) {
        Logger::sharedLogger()->error(kAbsentStepMessage, {});
        return close();
    }
    auto screen = screenFor(*step, error);
    if (!screen)
        return;
    window().place(*screen, animated ? std::optional(transitionFor(step->kind)) : std::nullopt);
    // Comes after place(), so the progress page is already up when the drive operation starts and
    // its answer replaces that page.
    if (step->kind == LoginStep::Kind::completed)
        renderCompleted(*step, animated);
}

void ViewBasedLoginSessionRenderer::renderCompleted(const LoginStep& step, bool animated)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    std::weak_ptr<ViewBasedLoginSessionRenderer> weak = weak_from_this();
    // The step is captured by value because the reference given to render() need not live until
    // the answer comes. The callback's second argument is not used.
    delegate->didReachCompletedStep([weak, step, animated](bool success, const std::string&, const std::string& mountPoint) {
        auto self = weak.lock();
        if (!self)
            return;
        // The answer may come on another thread, while the window belongs to the main queue. Only
        // the weak pointer crosses over, so a pending block does not prolong the renderer's life.
        self->onMainQueue([weak, step, animated, success, mountPoint] {
            if (auto renderer = weak.lock())
                renderer->driveOperationDidAnswer(step, animated, success, mountPoint);
        });
    });
}

void ViewBasedLoginSessionRenderer::driveOperationDidAnswer(const LoginStep& step, bool animated, bool success,
                                                            const std::string& mountPoint)
{
    // Checked before success: a silent login closes on either result and shows no final page.
    if (step.loginMode == LoginMode::silent)
        return close();
    auto transition = animated ? std::optional(LoginTransitionStyle::crossFade) : std::nullopt;
    if (!success) {
        // The progress page says that the drive could not be set up and offers to close the window.
        Logger::sharedLogger()->error("Login: the drive operation failed");
        // Same title as the page already shown, now with the failure text, so it is swapped in
        // without a transition even when animated is true.
        window().place(std::make_shared<LoginProgressViewModel>(LoginStrings::settingUpYourDrive(),
                                                                LoginProgressViewModel::driveSetupFailedText(),
                                                                weak_from_this()),
                       std::nullopt);
        return;
    }
    window().place(std::make_shared<DriveConnectedViewModel>(step.username, step.domainName, mountPoint,
                                                             m_dependencies.fileSystemInteractor, weak_from_this(),
                                                             [weak = weak_from_this()](std::function<void()> block) {
                                                                 // The page sends its callbacks through the
                                                                 // renderer's queue; once the renderer is gone the
                                                                 // block is dropped.
                                                                 if (auto self = weak.lock())
                                                                     self->onMainQueue(std::move(block));
                                                             }),
                   transition);
}

// Common path of the pages' actions: write the user's answer into the context, then let the
// session go on from it. The order matters, since resuming first would let the session work from
// the old values.
void ViewBasedLoginSessionRenderer::resume(const std::function<void(LoginContext&)>& record,
                                           LoginFormViewModel::Completion completion)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (auto context = delegate->context())
        record(*context);
    // An empty completion, such as the nullptr from choose(), is replaced by one that does
    // nothing, so the session can call it without a check.
    delegate->resume(completion ? std::move(completion) : [](std::optional<Error>) {});
}

void ViewBasedLoginSessionRenderer::continueLoginWithUsername(const Username& username, LoginFormViewModel::Completion completion)
{
    // Capturing by reference is enough here and in the calls below: resume() runs the lambda
    // before it returns and does not store it.
    resume([&](LoginContext& context) { context.setUsername(username); }, std::move(completion));
}

void ViewBasedLoginSessionRenderer::continueLoginWithDomain(const std::string& domain, LoginFormViewModel::Completion completion)
{
    resume([&](LoginContext& context) { context.setInputDomainUrl(domain); }, std::move(completion));
}

void ViewBasedLoginSessionRenderer::continueLoginWithPassword(const std::string& password,
                                                              LoginFormViewModel::Completion completion)
{
    resume([&](LoginContext& context) { context.setPasswordStatus(PasswordStatus::known(password)); }, std::move(completion));
}

void ViewBasedLoginSessionRenderer::open(const std::string& url)
{
    if (m_dependencies.urlOpener)
        m_dependencies.urlOpener(url);
}

void ViewBasedLoginSessionRenderer::choose(const Domain& domain)
{
    resume([&](LoginContext& context) { context.setDomain(domain); }, nullptr);
}

// The reset is driven by the password status alone: forgotten here, emailRequested in
// sendResetEmail(), and back to undetermined in cancelPasswordReset().
void ViewBasedLoginSessionRenderer::forgotPassword()
{
    resume([](LoginContext& context) { context.setPasswordStatus(PasswordStatus::forgotten()); }, nullptr);
}

void ViewBasedLoginSessionRenderer::sendResetEmail(LoginFormViewModel::Completion completion)
{
    resume([](LoginContext& context) { context.setPasswordStatus(PasswordStatus::emailRequested()); }, std::move(completion));
}

void ViewBasedLoginSessionRenderer::cancelPasswordReset()
{
    resume([](LoginContext& context) { context.setPasswordStatus(PasswordStatus::undetermined()); }, nullptr);
}

void ViewBasedLoginSessionRenderer::completeTwoFactorAuthentication(LoginFormViewModel::Completion completion)
{
    resume([](LoginContext& context) { context.setTwoFactorAuthentication(TwoFactorAuthentication::verified); },
           std::move(completion));
}

void ViewBasedLoginSessionRenderer::startOver()
{
    // Pages can call this directly, so the option is checked here as well as where they are made.
    if (!m_options || !m_options->allowsRestarting)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->startOver();
}

void ViewBasedLoginSessionRenderer::closeLogin() { close(); }

// Unlike startOver(), this does not depend on allowsRestarting.
void ViewBasedLoginSessionRenderer::addAnotherDrive()
{
    if (auto delegate = m_delegate.lock())
        delegate->requestRestart();
}

void ViewBasedLoginSessionRenderer::restartOrClose()
{
    // Needs its own check because startOver() returns silently when restarting is not allowed,
    // which would leave the failed page open.
    if (!m_options || !m_options->allowsRestarting)
        return close();
    startOver();
}
