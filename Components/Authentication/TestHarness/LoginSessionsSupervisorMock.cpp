#include "Components/Authentication/TestHarness/LoginSessionsSupervisorMock.h"

#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Identifiers/UUIDString.h"

std::shared_ptr<LoginSessionsSupervisorMock> LoginSessionsSupervisorMock::create(
    std::shared_ptr<LoginWindowRendererFactory> windowRenderers, LoginMocksWorld world, std::shared_ptr<OVDriveCreator> driveCreator,
    std::shared_ptr<OVDriveReauthenticator> driveReauthenticator)
{
    return std::make_shared<LoginSessionsSupervisorMock>(std::move(windowRenderers), std::move(world), std::move(driveCreator),
                                                         std::move(driveReauthenticator));
}

LoginSessionsSupervisorMock::LoginSessionsSupervisorMock(std::shared_ptr<LoginWindowRendererFactory> windowRenderers,
                                                         LoginMocksWorld world, std::shared_ptr<OVDriveCreator> driveCreator,
                                                         std::shared_ptr<OVDriveReauthenticator> driveReauthenticator)
    : m_windowRenderers(std::move(windowRenderers)), m_driveCreator(std::move(driveCreator)),
      m_driveReauthenticator(std::move(driveReauthenticator)),
      m_loginRequestersFactory(std::make_shared<LoginRequestersFactoryMock>(std::move(world)))
{
}

LoginSessionPtr LoginSessionsSupervisorMock::makeSession(LoginContextPtr context, std::shared_ptr<const LoginSessionOptions> options)
{
    auto coordinator = std::make_shared<NewDriveLoginSessionStepsCoordinator>(m_loginRequestersFactory);
    return LoginSession::create(std::move(context), m_windowRenderers->makeRenderer(options), coordinator, options);
}

void LoginSessionsSupervisorMock::start(const LoginSessionPtr& session)
{
    m_runningSessions.insert(session);
    session->setDelegate(weak_from_this());
    session->start();
}

void LoginSessionsSupervisorMock::startNewDriveLoginSession()
{
    if (!m_runningSessions.empty() || !m_windowRenderers)
        return;
    auto context = std::make_shared<LoginContext>(makeUUIDString(), LoginIntent::newDrive, std::nullopt, std::nullopt);
    start(makeSession(context, LoginSessionOptions::defaultOptions()));
}

void LoginSessionsSupervisorMock::startPendingDriveLoginSession(const PendingDrive& pendingDrive)
{
    if (!m_windowRenderers)
        return;
    auto context = std::make_shared<LoginContext>(pendingDrive.driveID, LoginIntent::pendingDrive, pendingDrive.driveName,
                                                  pendingDrive.cloudStartPath);
    context->setLoginMode(LoginMode::silent);
    auto session = makeSession(context, LoginSessionOptions::defaultOptions());
    if (pendingDrive.inputUsername)
        context->setUsername(Username::fromText(*pendingDrive.inputUsername));
    if (pendingDrive.inputDomainUrl)
        context->setInputDomainUrl(OrvaneDomain::shared().completedDomain(*pendingDrive.inputDomainUrl));
    start(session);
}

void LoginSessionsSupervisorMock::startReauthenticationLoginSession(const std::string& driveId, const std::string& username,
                                                                    const std::string& domain)
{
    if (m_reauthSessions.contains(driveId) || !m_windowRenderers)
        return;
    auto context = std::make_shared<LoginContext>(makeUUIDString(), LoginIntent::reauthentication, std::nullopt, std::nullopt);
    auto session = makeSession(context, LoginSessionOptions::withoutRestarting());
    context->setUsername(Username::fromText(username));
    context->setInputDomainUrl(domain);
    m_reauthSessions[driveId] = session;
    start(session);
}

void LoginSessionsSupervisorMock::startCommandLineLoginSession(const std::string&, const std::string&, const std::string&,
                                                               const std::string&, const std::optional<std::string>&,
                                                               CommandLineBasedLoginSessionRenderer::Responder)
{
}

void LoginSessionsSupervisorMock::closeSession(const std::string& identifier)
{
    // Copied: a renderer may report its closing before close() returns.
    auto running = m_runningSessions;
    for (const auto& session : running) {
        auto step = session->currentStep();
        if (session->context()->identifier() == identifier && !(step && step->kind == LoginStep::Kind::completed))
            session->renderer()->close();
    }
}

std::vector<LoginSessionPtr> LoginSessionsSupervisorMock::sessions(LoginIntent intent) const
{
    std::vector<LoginSessionPtr> found;
    for (const auto& session : m_runningSessions)
        if (session->context()->intent() == intent)
            found.push_back(session);
    return found;
}

void LoginSessionsSupervisorMock::loginSessionDidComplete(LoginSession&, const LoginContextPtr& context, LoginCompletionAnswer answer)
{
    DriveOperationCompletion completion = [context, answer](bool success, std::optional<std::string> mountPoint) {
        DispatchQueue::main()->async([context, answer, success, mountPoint] { answer(success, context->identifier(), mountPoint.value_or("")); });
    };
    switch (context->intent()) {
    case LoginIntent::newDrive:
        return m_driveCreator->addDriveWithLoginContext(context, std::move(completion));
    case LoginIntent::pendingDrive:
        return m_driveCreator->completePendingDriveWithLoginContext(context, std::move(completion));
    case LoginIntent::reauthentication:
        return m_driveReauthenticator->reauthenticateWithLoginContext(context, std::move(completion));
    }
}

void LoginSessionsSupervisorMock::loginSessionDidFinish(LoginSession& session)
{
    auto ended = session.shared_from_this();  // the sets may hold the last reference
    const auto identifier = session.context()->identifier();
    m_runningSessions.erase(ended);
    std::erase_if(m_reauthSessions, [&](const auto& entry) { return entry.second->context()->identifier() == identifier; });
}
