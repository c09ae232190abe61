// Session queue, start operations, completion hand-over and single-sign-on delivery.
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"

#include "Common/Logger/Logger.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Dispatch/DispatchQueue.h"

// The same text is used as the error's message and as its localized description, so code that
// reads either one gets the same sentence.
Error LoginSessionSupervisorError::sessionIsRunning()
{
    std::string text = "Login session is already running. Please close other sessions before continuing.";
    return Error::make(kDomain, 0, text, {{Error::kLocalizedDescriptionKey, text}});
}

LoginSessionsSupervisor::LoginSessionsSupervisor(std::shared_ptr<LoginWindowRendererFactory> windowRenderers,
                                                 std::shared_ptr<OVDriveCreator> driveCreator,
                                                 std::shared_ptr<OVDriveReauthenticator> driveReauthenticator,
                                                 std::shared_ptr<LoginRequestersFactoryProtocol> requestersFactory,
                                                 std::shared_ptr<SingleSignOnIPC> singleSignOnIPC)
    : m_windowRenderers(std::move(windowRenderers)), m_driveCreator(std::move(driveCreator)),
      m_driveReauthenticator(std::move(driveReauthenticator)), m_loginRequestersFactory(std::move(requestersFactory)),
      m_singleSignOnIPC(std::move(singleSignOnIPC))
{
}

std::shared_ptr<LoginSessionsSupervisor> LoginSessionsSupervisor::create(
    std::shared_ptr<LoginWindowRendererFactory> windowRenderers, std::shared_ptr<OVDriveCreator> driveCreator,
    std::shared_ptr<OVDriveReauthenticator> driveReauthenticator,
    std::shared_ptr<LoginRequestersFactoryProtocol> requestersFactory, std::shared_ptr<SingleSignOnIPC> singleSignOnIPC)
{
    // The observer needs a weak pointer to the finished object, which does not exist while the
    // constructor runs, so registration happens here, after make_shared. An instance built through
    // the public constructor alone receives no single-sign-on code.
    auto supervisor = std::make_shared<LoginSessionsSupervisor>(std::move(windowRenderers), std::move(driveCreator),
                                                                std::move(driveReauthenticator),
                                                                std::move(requestersFactory), std::move(singleSignOnIPC));
    std::weak_ptr<LoginSessionsSupervisor> weak = supervisor;
    // The observation is kept in the supervisor, and the closure holds only a weak pointer, so the
    // two do not keep each other alive.
    supervisor->m_cancellable = supervisor->m_singleSignOnIPC->observeSingleSignOnCode(
        DispatchQueue::main(), [weak](const std::optional<std::string>& code) {
            auto self = weak.lock();
            // A missing code is skipped; didReceiveSingleSignOnCode itself writes such an empty
            // value when it removes a delivered code.
            if (self && code)
                self->didReceiveSingleSignOnCode(*code);
        });
    return supervisor;
}

// Builds a session and appends it to the queue without starting it. The caller decides on the
// start: at once when the queue was empty before, otherwise loginSessionDidFinish does it when the
// session's turn comes.
LoginSessionPtr LoginSessionsSupervisor::makeSession(LoginContextPtr context, std::shared_ptr<LoginSessionRenderer> renderer,
                                                     std::shared_ptr<const LoginSessionOptions> options)
{
    auto coordinator = std::make_shared<NewDriveLoginSessionStepsCoordinator>(m_loginRequestersFactory);
    auto session = LoginSession::create(std::move(context), std::move(renderer), coordinator, std::move(options));
    // The queue owns the session, so the session gets only a weak pointer back; a strong one would
    // form an ownership cycle. weak_from_this yields a usable pointer only if the supervisor is
    // held by a shared_ptr.
    session->setDelegate(weak_from_this());
    m_sessionsQueue.push_back(session);
    return session;
}

// Looks at the whole queue, the started first session included. Without an intent, any session
// with the identifier counts; with one, both must agree.
bool LoginSessionsSupervisor::isQueued(const std::string& identifier, std::optional<LoginIntent> intent) const
{
    for (const auto& session : m_sessionsQueue)
        if (session->context()->identifier() == identifier && (!intent || session->context()->intent() == *intent))
            return true;
    return false;
}

// Does nothing while another login is queued, rather than waiting behind it. The queue is
// therefore empty when the session is added, and it can start at once.
void LoginSessionsSupervisor::startNewDriveLoginSession()
{
    if (!m_sessionsQueue.empty() || !m_windowRenderers)
        return;
    auto options = LoginSessionOptions::defaultOptions();
    auto context = std::make_shared<LoginContext>(makeUUIDString(), LoginIntent::newDrive, std::nullopt, std::nullopt);
    makeSession(context, m_windowRenderers->makeRenderer(options), options)->start();
}

// Queues at most one login for a pending drive: a session of any intent that carries the drive's
// identifier makes the call do nothing. The drive identifier serves as the context identifier,
// which is what lets closeSession find the session later.
void LoginSessionsSupervisor::startPendingDriveLoginSession(const PendingDrive& pendingDrive)
{
    if (isQueued(pendingDrive.driveID, std::nullopt) || !m_windowRenderers)
        return;
    // Must be read before makeSession, which adds to the queue. With one login under way it is
    // false, and the new session waits as the second entry; with none it is true, and the session
    // starts below.
    bool wasEmpty = m_sessionsQueue.empty();
    auto options = LoginSessionOptions::withoutRestarting();
    auto context = std::make_shared<LoginContext>(pendingDrive.driveID, LoginIntent::pendingDrive, pendingDrive.driveName,
                                                  pendingDrive.cloudStartPath);
    context->setLoginMode(LoginMode::silent);
    if (pendingDrive.inputUsername)
        context->setUsername(Username::fromText(*pendingDrive.inputUsername));
    // Comes after the typed user name on purpose: when the drive has both, the single-sign-on user
    // name replaces the typed one.
    if (pendingDrive.requiresSSO)
        context->setUsername(Username::ssoProvided());
    if (pendingDrive.inputDomainUrl)
        context->setInputDomainUrl(OrvaneDomain::shared().completedDomain(*pendingDrive.inputDomainUrl));
    auto session = makeSession(context, m_windowRenderers->makeRenderer(options), options);
    if (wasEmpty)
        session->start();
}

// Only another re-authentication of the same drive blocks this one. A queued pending-drive login
// for drive "A" does not prevent a re-authentication of "A" from being queued, although both
// contexts then carry the identifier "A".
void LoginSessionsSupervisor::startReauthenticationLoginSession(const std::string& driveId, const std::string& username,
                                                                const std::string& domain)
{
    if (isQueued(driveId, LoginIntent::reauthentication) || !m_windowRenderers)
        return;
    // Taken before makeSession fills the queue, as in startPendingDriveLoginSession.
    bool wasEmpty = m_sessionsQueue.empty();
    auto options = LoginSessionOptions::withoutRestarting();
    auto context = std::make_shared<LoginContext>(driveId, LoginIntent::reauthentication, std::nullopt, std::nullopt);
    context->setUsername(Username::fromText(username));
    context->setInputDomainUrl(domain);
    auto session = makeSession(context, m_windowRenderers->makeRenderer(options), options);
    if (wasEmpty)
        session->start();
}

// Needs no window renderer factory, so it works where the other start methods return early.
// Everything the login requires is put into the context beforehand, and the responder receives the
// outcome through the renderer.
void LoginSessionsSupervisor::startCommandLineLoginSession(const std::string& driveLabel, const std::string& username,
                                                           const std::string& domain, const std::string& password,
                                                           const std::optional<std::string>& cloudStartPath,
                                                           CommandLineBasedLoginSessionRenderer::Responder responder)
{
    // A command-line login is refused rather than queued, and the caller is told at once with an
    // empty JSON object and the error.
    if (!m_sessionsQueue.empty())
        return responder(nlohmann::json::object(), LoginSessionSupervisorError::sessionIsRunning());
    auto context = std::make_shared<LoginContext>(makeUUIDString(), LoginIntent::newDrive, driveLabel, cloudStartPath);
    context->setLoginMode(LoginMode::silent);
    context->setUsername(Username::fromText(username));
    context->setInputDomainUrl(OrvaneDomain::shared().completedDomain(domain));
    context->setPasswordStatus(PasswordStatus::known(password));
    auto renderer = std::make_shared<CommandLineBasedLoginSessionRenderer>(std::move(responder));
    makeSession(context, renderer, LoginSessionOptions::defaultOptions())->start();
}

// A waiting session is simply removed, since it was never started. The first session is running,
// so only its renderer is closed, and it stays queued until loginSessionDidFinish takes it out.
void LoginSessionsSupervisor::closeSession(const std::string& identifier)
{
    // Starts at the second entry; the offset is 0 for an empty queue because stepping past its end
    // would be undefined. The loop must stop right after the erase, which invalidates the
    // iterator.
    for (auto it = m_sessionsQueue.begin() + (m_sessionsQueue.empty() ? 0 : 1); it != m_sessionsQueue.end(); ++it)
        if ((*it)->context()->identifier() == identifier) {
            m_sessionsQueue.erase(it);
            break;
        }
    if (m_sessionsQueue.empty() || m_sessionsQueue.front()->context()->identifier() != identifier)
        return;
    auto first = m_sessionsQueue.front();
    auto step = first->currentStep();
    // A first session that has already reached the completed step is left alone.
    if (step && step->kind == LoginStep::Kind::completed)
        return;
    first->renderer()->close();
}

// Hands the finished login to the drive operation that fits its intent and passes the result back
// through the answer. The session itself stays at the front of the queue until
// loginSessionDidFinish is called.
void LoginSessionsSupervisor::loginSessionDidComplete(LoginSession& session, const LoginContextPtr& context,
                                                      LoginCompletionAnswer answer)
{
    std::weak_ptr<LoginSessionsSupervisor> weak = weak_from_this();
    DriveOperationCompletion completion = [weak, context, answer](bool success, std::optional<std::string> mountPoint) {
        // The queue may be touched only on the main queue, so the result is moved there whatever
        // thread the operation answers on.
        DispatchQueue::main()->async([weak, context, answer, success, mountPoint] {
            if (auto self = weak.lock()) {
                std::vector<std::string> redundant;
                for (size_t i = 1; i < self->m_sessionsQueue.size(); ++i)
                    if (self->m_sessionsQueue[i]->matches(*context))
                        redundant.push_back(self->m_sessionsQueue[i]->context()->identifier());
                for (const auto& identifier : redundant)
                    for (auto it = self->m_sessionsQueue.begin(); it != self->m_sessionsQueue.end(); ++it)
                        if ((*it)->context()->identifier() == identifier) {
                            self->m_sessionsQueue.erase(it);
                            break;
                        }
            }
            // Outside the check on the supervisor, so the answer is given even if the supervisor
            // is gone. It comes after the queue was changed, so whatever it sets off sees the
            // shortened queue. An absent mount point becomes an empty string.
            answer(success, context->identifier(), mountPoint.value_or(""));
        });
    };
    switch (context->intent()) {
    case LoginIntent::pendingDrive:
        return m_driveCreator->completePendingDriveWithLoginContext(context, std::move(completion));
    case LoginIntent::reauthentication:
        return m_driveReauthenticator->reauthenticateWithLoginContext(context, std::move(completion));
    case LoginIntent::newDrive:
        return m_driveCreator->addDriveWithLoginContext(context, std::move(completion));
    }
}

// Takes out the front entry without comparing it with the argument, relying on the rule that only
// the first session has been started.
void LoginSessionsSupervisor::loginSessionDidFinish(LoginSession& session)
{
    if (m_sessionsQueue.empty())
        return;
    m_sessionsQueue.pop_front();
    // Runs between the removal and the next start: the new first session has not been started yet,
    // so the wait announced for the finished one is replaced. If the next login reaches its own
    // single-sign-on step, loginSessionDidChangeStep announces that.
    updatePendingSingleSignOn();
    if (!m_sessionsQueue.empty())
        m_sessionsQueue.front()->start();
}

// A re-authentication may always proceed. Another login may proceed if a matching
// re-authentication is waiting behind it; otherwise the drive creator decides.
bool LoginSessionsSupervisor::loginSessionShouldAuthenticate(LoginSession& session, const LoginContext& context)
{
    if (context.intent() == LoginIntent::reauthentication)
        return true;
    for (size_t i = 1; i < m_sessionsQueue.size(); ++i)
        if (m_sessionsQueue[i]->context()->intent() == LoginIntent::reauthentication && m_sessionsQueue[i]->matches(context))
            return true;
    return m_driveCreator->shouldAuthenticateWithLoginContext(context);
}

// Reuses the session in its place in the queue but gives it a blank new-drive context with a fresh
// identifier, so nothing entered before carries over. The context must be replaced before the
// start.
void LoginSessionsSupervisor::loginSessionDidRequestRestart(LoginSession& session)
{
    session.setContext(std::make_shared<LoginContext>(makeUUIDString(), LoginIntent::newDrive, std::nullopt, std::nullopt));
    session.start([](std::optional<Error>) {});
}

void LoginSessionsSupervisor::loginSessionDidChangeStep(LoginSession& session) { updatePendingSingleSignOn(); }

void LoginSessionsSupervisor::updatePendingSingleSignOn()
{
    // No value means that no login waits. A first session at the single-sign-on step without a
    // transaction identifier still yields a value, so its wait is announced too.
    std::optional<std::string> pending;
    if (!m_sessionsQueue.empty()) {
        const auto& first = m_sessionsQueue.front();
        auto step = first->currentStep();
        if (step && step->kind == LoginStep::Kind::sso)
            pending = first->context()->singleSignOnTransactionId().value_or("");
    }
    // A failure is only logged; the login itself goes on.
    if (auto status = m_singleSignOnIPC->setPendingTransaction(pending); !status)
        Logger::sharedLogger()->error("Single sign-on wait not recorded", asLoggingParams(status.error()));
}

void LoginSessionsSupervisor::didReceiveSingleSignOnCode(const std::string& code)
{
    // Only the first session can take the code, because waiting sessions have not been started.
    // The code is removed below whether or not it was taken.
    bool taken = !m_sessionsQueue.empty() && m_sessionsQueue.front()->continueSingleSignOn(code, std::nullopt);
    if (!taken)
        Logger::sharedLogger()->warning("Single sign-on code dropped: no login waits for it");
    // The code is a credential: it never stays in the shared defaults once delivered.
    if (auto status = m_singleSignOnIPC->setSingleSignOnCode(std::nullopt); !status)
        Logger::sharedLogger()->error("Single sign-on code not removed", asLoggingParams(status.error()));
}
