#include "App/Installation/OVInstallationValidatorCommandsCollector.h"

#include "Platform/Process/ProcessRunner.h"

std::size_t OVInstallationValidatorCommandsCollector::commandsCount() const
{
    std::lock_guard lock(m_mutex);
    return m_commands.size();
}

void OVInstallationValidatorCommandsCollector::appendCommand(OVInstallationValidatorCommand command)
{
    std::lock_guard lock(m_mutex);
    m_commands.push_back(std::move(command));
}

Status OVInstallationValidatorCommandsCollector::execute()
{
    std::lock_guard lock(m_mutex);
    for (const auto& command : m_commands) {
        std::string output;
        if (command.needAdministratorPrivileges) {
            output = "administrator rights are not available";
        } else {
            auto result = ProcessRunner::run(command.commandString, command.parameters);
            if (!result)
                output = result.error().message;
            else if (!result->succeeded())
                output = result->standardError.empty() ? "exit status " + std::to_string(result->exitStatus)
                                                       : result->standardError;
        }
        if (!output.empty())
            return makeUnexpected(Error::make(kErrorDomain, -1, "Validator commands chain broken.", {{"output", output}}));
    }
    return {};
}
