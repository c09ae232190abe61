// Collects the repairs the validators ask for and runs them in order, each as a program with an argument
// list. Repairs that need administrator rights are refused here: the user-level installation never needs
// them.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "App/Installation/OVInstallationValidatorCommand.h"
#include "Platform/Error.h"

// Thread-safe: all methods (m_mutex guards the list; execute runs the programs under it, on the main thread
// before the application loop).
class OVInstallationValidatorCommandsCollector {
public:
    static constexpr const char* kErrorDomain = "com.orvane.installation.validator.error";

    std::size_t commandsCount() const;
    void appendCommand(OVInstallationValidatorCommand command);

    // Runs every command in order; stops at the first that cannot start, exits with a status other than 0,
    // or needs administrator rights: domain kErrorDomain, code -1, "Validator commands chain broken.".
    Status execute();

private:
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::vector<OVInstallationValidatorCommand> m_commands;
};
