// One repair the installation validators queue: a program and its arguments (never a shell line).
#pragma once

#include <string>
#include <vector>

// Value type.
struct OVInstallationValidatorCommand {
    std::string commandString;  // the program's path
    std::vector<std::string> parameters;
    bool needAdministratorPrivileges = false;
};
