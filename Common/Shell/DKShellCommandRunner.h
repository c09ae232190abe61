// The real shell runner: plain runs through the process runner, administrator runs through pkexec, which
// asks the user (through the desktop's polkit agent) before the program runs as root.
#pragma once

#include <filesystem>

#include "Common/Shell/DKShellRunnerProtocol.h"

// Stateless after construction. Thread-safe: all methods.
//
// pkexec answers 126 when the user dismissed the authorization and 127 when authorization failed; both
// become the authorization error text. pkexec asks once per program: a sequence may ask more than once
// unless the system's polkit policy keeps the authorization.
class DKShellCommandRunner final : public DKShellRunnerProtocol {
public:
    static constexpr const char* kDefaultAdminLauncher = "/usr/bin/pkexec";

    // `adminLauncher`: the program that runs its arguments as administrator (tests give a stand-in).
    explicit DKShellCommandRunner(std::filesystem::path adminLauncher = kDefaultAdminLauncher);

    std::optional<std::string> runCommand(const std::string& command, const std::vector<std::string>& params,
                                          int* exitCode = nullptr) override;
    std::optional<std::string> runCommandAsAdmin(const std::string& command,
                                                 const std::vector<std::string>& params) override;
    std::optional<std::string> runCommandsAsAdmin(const std::vector<std::string>& commands,
                                                  const std::vector<std::vector<std::string>>& params) override;

    // "Unable to execute command as administrator. error %d"
    static std::string adminErrorText(int status);

private:
    struct AdminRun {
        std::optional<std::string> error;  // the authorization error text, when it did not run
        std::string output;
        int exitStatus = 0;
    };
    AdminRun runAsAdmin(const std::string& command, const std::vector<std::string>& params) const;

    // Set once in the constructor.
    const std::filesystem::path m_adminLauncher;
};
