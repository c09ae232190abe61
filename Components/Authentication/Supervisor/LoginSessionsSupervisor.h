// Owns every login session of the application: starts new-drive, pending-drive, re-authentication and
// command-line logins one at a time, answers the sessions' questions, hands completed logins to the drive
// operations and delivers the single-sign-on code returned by the browser.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Session/CommandLineBasedLoginSessionRenderer.h"
#include "Components/Authentication/Session/LoginSession.h"
#include "Components/Authentication/SingleSignOn/SingleSignOnIPC.h"
#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/Authentication/Supervisor/OVLoginSessionsSupervisorProtocol.h"

struct LoginSessionSupervisorError {
    static constexpr const char* kDomain = "LoginSessionSupervisorError";
    // "Login session is already running. Please close other sessions before continuing."
    static Error sessionIsRunning();
};

// Lives as long as the application (std::shared_ptr; closures hold it weakly). Queue: main, for every
// method; the single-sign-on code and drive-operation answers are moved there.
class LoginSessionsSupervisor final : public OVLoginSessionsSupervisorProtocol,
                                      public LoginSessionDelegate,
                                      public std::enable_shared_from_this<LoginSessionsSupervisor> {
public:
    static std::shared_ptr<LoginSessionsSupervisor> create(std::shared_ptr<LoginWindowRendererFactory> windowRenderers,
                                                           std::shared_ptr<OVDriveCreator> driveCreator,
                                                           std::shared_ptr<OVDriveReauthenticator> driveReauthenticator,
                                                           std::shared_ptr<LoginRequestersFactoryProtocol> requestersFactory,
                                                           std::shared_ptr<SingleSignOnIPC> singleSignOnIPC);

    // OVLoginSessionsSupervisorProtocol
    bool hasRunningSessions() const override { return !m_sessionsQueue.empty(); }
    void startNewDriveLoginSession() override;
    void startPendingDriveLoginSession(const PendingDrive& pendingDrive) override;
    void startReauthenticationLoginSession(const std::string& driveId, const std::string& username,
                                           const std::string& domain) override;
    void startCommandLineLoginSession(const std::string& driveLabel, const std::string& username, const std::string& domain,
                                      const std::string& password, const std::optional<std::string>& cloudStartPath,
                                      CommandLineBasedLoginSessionRenderer::Responder responder) override;
    void closeSession(const std::string& identifier) override;
    size_t sessionCount() const { return m_sessionsQueue.size(); }
    LoginSessionPtr firstSession() const { return m_sessionsQueue.empty() ? nullptr : m_sessionsQueue.front(); }

    // LoginSessionDelegate
    void loginSessionDidComplete(LoginSession& session, const LoginContextPtr& context, LoginCompletionAnswer answer) override;
    void loginSessionDidFinish(LoginSession& session) override;
    bool loginSessionShouldAuthenticate(LoginSession& session, const LoginContext& context) override;
    void loginSessionDidRequestRestart(LoginSession& session) override;
    void loginSessionDidChangeStep(LoginSession& session) override;

    LoginSessionsSupervisor(std::shared_ptr<LoginWindowRendererFactory> windowRenderers,
                            std::shared_ptr<OVDriveCreator> driveCreator,
                            std::shared_ptr<OVDriveReauthenticator> driveReauthenticator,
                            std::shared_ptr<LoginRequestersFactoryProtocol> requestersFactory,
                            std::shared_ptr<SingleSignOnIPC> singleSignOnIPC);

private:
    LoginSessionPtr makeSession(LoginContextPtr context, std::shared_ptr<LoginSessionRenderer> renderer,
                                std::shared_ptr<const LoginSessionOptions> options);
    void didReceiveSingleSignOnCode(const std::string& code);
    // Announces (or withdraws) the single-sign-on wait of the first session.
    void updatePendingSingleSignOn();
    bool isQueued(const std::string& identifier, std::optional<LoginIntent> intent) const;

    // Set once in the constructor.
    const std::shared_ptr<LoginWindowRendererFactory> m_windowRenderers;
    const std::shared_ptr<OVDriveCreator> m_driveCreator;
    const std::shared_ptr<OVDriveReauthenticator> m_driveReauthenticator;
    const std::shared_ptr<LoginRequestersFactoryProtocol> m_loginRequestersFactory;
    const std::shared_ptr<SingleSignOnIPC> m_singleSignOnIPC;

    // Main queue only.
    SingleSignOnIPC::Observation m_cancellable;
    // Only the first session has been started; the others wait in arrival order.
    std::deque<LoginSessionPtr> m_sessionsQueue;
};
