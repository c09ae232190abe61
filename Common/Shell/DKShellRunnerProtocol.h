// The runner of system command-line tools, behind an interface so that components can be given a fake.
// Every run starts exactly one program with an argument vector; no shell reads the command or its
// parameters.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Thread-safe: all methods. Each call blocks its caller until its programs have ended; keep calls off the
// main thread where the wait matters.
class DKShellRunnerProtocol {
public:
    virtual ~DKShellRunnerProtocol() = default;

    // Runs `command` (an absolute path, or a name looked up on PATH) with `params` as its arguments, as the
    // current user, with the environment and working folder of this process; standard error is not
    // captured. Answers the standard output (none when it is not valid UTF-8; empty when nothing was
    // printed). `exitCode`, when given, receives the exit status (128 + signal when a signal ended the
    // program; 127 when it could not be found, 126 when it could not be started).
    virtual std::optional<std::string> runCommand(const std::string& command, const std::vector<std::string>& params,
                                                  int* exitCode = nullptr) = 0;

    // Runs `command` (absolute path) with administrator rights after the user has authorized it. Answers
    // the program's output, or "Unable to execute command as administrator. error %d" when the
    // authorization was refused or failed, or the run could not start.
    virtual std::optional<std::string> runCommandAsAdmin(const std::string& command,
                                                         const std::vector<std::string>& params) = 0;

    // Runs the commands in order with administrator rights, each with the parameter list at its index.
    // Answers none when every program ran, succeeded and printed nothing; otherwise stops and answers the
    // first output, "Commands and params size doesn't match" (nothing run), the authorization error text,
    // or, for a program that failed silently, "Command %s failed with exit status %d". Any answer is a
    // failure.
    virtual std::optional<std::string> runCommandsAsAdmin(const std::vector<std::string>& commands,
                                                          const std::vector<std::vector<std::string>>& params) = 0;
};
