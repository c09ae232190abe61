#include "CLI/Input/SecretArguments.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

bool SecretArguments::isSecretOption(const std::string& argument)
{
    return argument == "--password";
}

std::vector<std::string> SecretArguments::masked(const std::vector<std::string>& arguments)
{
    std::vector<std::string> out;
    out.reserve(arguments.size());
    bool maskNext = false;
    for (const auto& argument : arguments) {
        if (maskNext) {
            out.push_back(kMask);
            maskNext = false;
            continue;
        }
        if (isSecretOption(argument)) {
            out.push_back(argument);
            maskNext = true;
        } else if (argument.starts_with("--password=")) {
            out.push_back(std::string("--password=") + kMask);
        } else {
            out.push_back(argument);
        }
    }
    return out;
}

std::optional<std::string> SecretArguments::readPasswordFromStandardInput()
{
    std::string line;
    if (!std::getline(std::cin, line) && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool SecretArguments::standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> SecretArguments::promptForPassword(const std::string& prompt)
{
    int terminal = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (terminal < 0)
        return std::nullopt;
    termios saved {};
    bool restore = ::tcgetattr(terminal, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(terminal, TCSAFLUSH, &quiet);
    }
    [[maybe_unused]] auto written = ::write(terminal, prompt.data(), prompt.size());
    std::string line;
    char c = 0;
    while (::read(terminal, &c, 1) == 1 && c != '\n' && line.size() < 4096)
        line.push_back(c);
    if (restore)
        ::tcsetattr(terminal, TCSAFLUSH, &saved);
    written = ::write(terminal, "\n", 1);
    ::close(terminal);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
