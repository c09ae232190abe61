// OrvaneLauncherHelper: the login item. The desktop's autostart entry starts it at login; it starts the
// OrvaneConnect of its own installation and ends: the one in its own folder (the package's), or in a build
// tree the build's App/OrvaneConnect (Common/Installation/ProgramLocations.h). Only that program is
// started: its place comes from the helper's own executable (/proc/self/exe, links resolved), never from
// the environment, the working folder or a parent folder, and a link at OrvaneConnect's place is refused.
// It starts it with "--login-item": an application that runs already (started by hand before the login
// item came to it) then shows nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Installation/ProgramLocations.h"

int main(int, char**)
{
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.has_parent_path()) {
        std::fputs("OrvaneConnect Login Item: cannot find OrvaneConnect bundle path.\n", stderr);
        return 1;
    }
    auto program = ProgramLocations::of(InstalledProgram::application, InstalledProgram::launcherHelper, self);
    std::fprintf(stderr, "OrvaneConnect Login Item: running ovd at path: %s\n", program.c_str());
    struct stat status {};
    if (::lstat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        std::fputs("OrvaneConnect Login Item: cannot find OrvaneConnect bundle path.\n", stderr);
        return 1;
    }
    // The helper's process becomes OrvaneConnect: nothing of the helper stays behind.
    char loginItem[] = "--login-item";
    char* arguments[] = {const_cast<char*>(program.c_str()), loginItem, nullptr};
    ::execv(program.c_str(), arguments);
    std::fprintf(stderr, "OrvaneConnect Login Item: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
