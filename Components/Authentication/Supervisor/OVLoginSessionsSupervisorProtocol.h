// What the screens that start logins (the home tab, the drive screens, the command line) ask of the owner
// of the login sessions. The application's supervisor answers it, and the test harness's over its
// scenario.
#pragma once

#include <optional>
#include <string>

#include "Components/Authentication/Session/CommandLineBasedLoginSessionRenderer.h"
#include "Services/DrivesService/PendingDrive.h"

// Queue: main, for every method.
class OVLoginSessionsSupervisorProtocol {
public:
    virtual ~OVLoginSessionsSupervisorProtocol() = default;
    virtual bool hasRunningSessions() const = 0;
    virtual void startNewDriveLoginSession() = 0;
    virtual void startPendingDriveLoginSession(const PendingDrive& pendingDrive) = 0;
    virtual void startReauthenticationLoginSession(const std::string& driveId, const std::string& username,
                                                   const std::string& domain) = 0;
    virtual void startCommandLineLoginSession(const std::string& driveLabel, const std::string& username,
                                              const std::string& domain, const std::string& password,
                                              const std::optional<std::string>& cloudStartPath,
                                              CommandLineBasedLoginSessionRenderer::Responder responder) = 0;
    // Closes the login window of the session with this login-context identifier (a drive went away).
    virtual void closeSession(const std::string& identifier) = 0;
};
