// OrvaneUninstallHelper: removes the package as root. pkexec starts it (the polkit action names this
// file, installed root-owned by the package); it takes no argument, so nothing a caller passes can change
// what it removes, and it runs only as the installed file and only as root.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Platform/Process/ProcessRunner.h"
#include "Uninstaller/PackageRemoval.h"

int main(int argc, char**)
{
    if (argc != 1) {
        std::fputs("OrvaneConnect Uninstaller - the uninstall helper takes no arguments\n", stderr);
        return 2;
    }
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self != PackageRemoval::installedHelper() || ::geteuid() != 0) {
        std::fputs("OrvaneConnect Uninstaller - the uninstall helper runs only as root from the installed package\n", stderr);
        return 1;
    }
    auto command = PackageRemoval::removalCommand();
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    auto removed = ProcessRunner::run(command.front(), arguments);
    if (!removed) {
        std::fprintf(stderr, "OrvaneConnect Uninstaller - Error: %s\n", removed.error().message.c_str());
        return 1;
    }
    std::fputs(removed->standardOutput.c_str(), stdout);
    std::fputs(removed->standardError.c_str(), stderr);
    // Judged by the package manager's exit status alone.
    return removed->succeeded() ? 0 : 1;
}
