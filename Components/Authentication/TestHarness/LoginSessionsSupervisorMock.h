// The test harness's login sessions supervisor: starts the same login sessions as the application's (the
// login windows and step handlers unchanged) over the requester mocks of the login scenario, and hands a
// finished login to the drive creator or re-authenticator it is given (the scenario's drives world). A
// new-drive login is refused while any login runs; a re-authentication while one of the same drive runs;
// a pending-drive login always starts. Sessions run side by side (no queue), each in its own window, and
// command-line logins are not offered.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Components/Authentication/Session/LoginSession.h"
#include "Components/Authentication/Supervisor/DriveOperations.h"
#include "Components/Authentication/Supervisor/OVLoginSessionsSupervisorProtocol.h"
#include "Components/Authentication/TestHarness/LoginRequestersFactoryMock.h"

// Lives as long as the test-mode user interface (std::shared_ptr; the sessions hold it weakly). Queue:
// main, for every method; the drive operations' answers are moved there.
class LoginSessionsSupervisorMock final : public OVLoginSessionsSupervisorProtocol,
                                          public LoginSessionDelegate,
                                          public std::enable_shared_from_this<LoginSessionsSupervisorMock> {
public:
    // windowRenderers: the login windows (none: no login starts, as without a display).
    static std::shared_ptr<LoginSessionsSupervisorMock> create(std::shared_ptr<LoginWindowRendererFactory> windowRenderers,
                                                               LoginMocksWorld world,
                                                               std::shared_ptr<OVDriveCreator> driveCreator,
                                                               std::shared_ptr<OVDriveReauthenticator> driveReauthenticator);

    // OVLoginSessionsSupervisorProtocol
    bool hasRunningSessions() const override { return !m_runningSessions.empty(); }
    void startNewDriveLoginSession() override;
    void startPendingDriveLoginSession(const PendingDrive& pendingDrive) override;
    void startReauthenticationLoginSession(const std::string& driveId, const std::string& username,
                                           const std::string& domain) override;
    // Nothing: the responder is never called.
    void startCommandLineLoginSession(const std::string& driveLabel, const std::string& username, const std::string& domain,
                                      const std::string& password, const std::optional<std::string>& cloudStartPath,
                                      CommandLineBasedLoginSessionRenderer::Responder responder) override;
    // Closes the window of every running session with this login-context identifier, unless its login
    // has completed; the session ends when its window reports the closing.
    void closeSession(const std::string& identifier) override;

    size_t sessionCount() const { return m_runningSessions.size(); }
    // The running sessions whose login has this intent.
    std::vector<LoginSessionPtr> sessions(LoginIntent intent) const;

    // LoginSessionDelegate
    void loginSessionDidComplete(LoginSession& session, const LoginContextPtr& context, LoginCompletionAnswer answer) override;
    void loginSessionDidFinish(LoginSession& session) override;
    bool loginSessionShouldAuthenticate(LoginSession& session, const LoginContext& context) override { return true; }
    void loginSessionDidRequestRestart(LoginSession& session) override {}

    LoginSessionsSupervisorMock(std::shared_ptr<LoginWindowRendererFactory> windowRenderers, LoginMocksWorld world,
                                std::shared_ptr<OVDriveCreator> driveCreator,
                                std::shared_ptr<OVDriveReauthenticator> driveReauthenticator);

private:
    // A session over the requester mocks, with a window from the renderers.
    LoginSessionPtr makeSession(LoginContextPtr context, std::shared_ptr<const LoginSessionOptions> options);
    void start(const LoginSessionPtr& session);

    // Set once in the constructor.
    const std::shared_ptr<LoginWindowRendererFactory> m_windowRenderers;
    const std::shared_ptr<OVDriveCreator> m_driveCreator;
    const std::shared_ptr<OVDriveReauthenticator> m_driveReauthenticator;
    const std::shared_ptr<LoginRequestersFactoryMock> m_loginRequestersFactory;

    // Main queue only. A session is running from its start until it reports its end; a re-authentication
    // is also kept under its drive id for that span.
    std::set<LoginSessionPtr> m_runningSessions;
    std::map<std::string, LoginSessionPtr> m_reauthSessions;
};
