// Options of one login session: whether the user may start over with another account, and the window
// title. The shared default allows restarting; re-authentication and pending-drive logins get their own.
#pragma once

#include <memory>
#include <string>

struct LoginSessionOptions {
    bool allowsRestarting = true;
    std::string mainTitle;

    // Made once on first use: restarting allowed, the login title.
    static std::shared_ptr<const LoginSessionOptions> defaultOptions();
    // Restarting not allowed, the login title.
    static std::shared_ptr<const LoginSessionOptions> withoutRestarting();
};
