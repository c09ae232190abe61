#include "Common/Shell/DKShellCommandRunner.h"

#include <cerrno>

#include "Platform/Process/ProcessRunner.h"

namespace {

// pkexec's statuses for a dismissed and a failed authorization.
constexpr int kAuthorizationDismissed = 126;
constexpr int kAuthorizationFailed = 127;

bool isValidUtf8(const std::string& text)
{
    size_t i = 0;
    const size_t size = text.size();
    while (i < size) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned minimum = 0;
        unsigned codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<std::string> decoded(std::string bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    return bytes;
}

}  // namespace

DKShellCommandRunner::DKShellCommandRunner(std::filesystem::path adminLauncher)
    : m_adminLauncher(std::move(adminLauncher))
{
}

std::string DKShellCommandRunner::adminErrorText(int status)
{
    return "Unable to execute command as administrator. error " + std::to_string(status);
}

std::optional<std::string> DKShellCommandRunner::runCommand(const std::string& command,
                                                            const std::vector<std::string>& params, int* exitCode)
{
    auto result = ProcessRunner::run(command, params);
    if (!result) {
        // Callers read a non-zero status as failure and empty output as nothing found; the statuses are
        // the ones a shell gives for the same cases.
        if (exitCode)
            *exitCode = result.error().code == ENOENT ? 127 : 126;
        return std::string();
    }
    if (exitCode)
        *exitCode = result->exitStatus;
    return decoded(std::move(result->standardOutput));
}

DKShellCommandRunner::AdminRun DKShellCommandRunner::runAsAdmin(const std::string& command,
                                                                const std::vector<std::string>& params) const
{
    std::vector<std::string> arguments;
    arguments.reserve(params.size() + 1);
    arguments.push_back(command);
    arguments.insert(arguments.end(), params.begin(), params.end());
    auto result = ProcessRunner::run(m_adminLauncher.string(), arguments);
    AdminRun run;
    if (!result) {
        run.error = adminErrorText(result.error().code);
        return run;
    }
    if (result->exitStatus == kAuthorizationDismissed || result->exitStatus == kAuthorizationFailed) {
        run.error = adminErrorText(result->exitStatus);
        return run;
    }
    run.output = std::move(result->standardOutput);
    run.exitStatus = result->exitStatus;
    return run;
}

std::optional<std::string> DKShellCommandRunner::runCommandAsAdmin(const std::string& command,
                                                                   const std::vector<std::string>& params)
{
    AdminRun run = runAsAdmin(command, params);
    if (run.error)
        return run.error;
    return decoded(std::move(run.output));
}

std::optional<std::string> DKShellCommandRunner::runCommandsAsAdmin(const std::vector<std::string>& commands,
                                                                    const std::vector<std::vector<std::string>>& params)
{
    if (commands.size() != params.size())
        return std::string("Commands and params size doesn't match");
    for (size_t i = 0; i < commands.size(); ++i) {
        AdminRun run = runAsAdmin(commands[i], params[i]);
        if (run.error)
            return run.error;
        if (!run.output.empty())
            return decoded(std::move(run.output)).value_or("Command " + commands[i] + " printed output that is not UTF-8");
        // A program that fails without a word is a failure of the sequence too.
        if (run.exitStatus != 0)
            return "Command " + commands[i] + " failed with exit status " + std::to_string(run.exitStatus);
    }
    return std::nullopt;
}
