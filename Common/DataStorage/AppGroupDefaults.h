// The user-defaults suites shared by the application, the file-system daemons and the file-manager
// extension (app groups), named by the app-group identifiers of the build.
#pragma once

#include <memory>

#include "Platform/UserDefaults/UserDefaults.h"

// Thread-safe: all methods. Each call answers a new suite object over the same shared file.
class AppGroupDefaults {
public:
    // The suite named BuildInfo::fuseAppGroupIdentifier() (crash-report configuration, ...).
    static std::shared_ptr<UserDefaults> fuseAppGroupDefaults();
    // The suite named BuildInfo::fpAppGroupIdentifier() (single-sign-on code exchange, ...).
    static std::shared_ptr<UserDefaults> fpAppGroupDefaults();

private:
    // Opens the suite; a suite that cannot be opened is a programming error and stops the process with
    // "Cannot get app group defaults".
    static std::shared_ptr<UserDefaults> open(const std::string& identifier);
};
