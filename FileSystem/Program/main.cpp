// The file-system daemon's entry: makes sure large copies run at full speed (at most one re-execution,
// under the program's own name), blocks the termination signals (the launch waits for them on the main
// thread), then runs the daemon's launch with the launch arguments.
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileSystem/Lifecycle/DaemonLaunch.h"
#include "Platform/Process/VectorCopies.h"

int main(int argc, char** argv)
{
    platform::relaunchWithVectorCopies(argv);
    // Relaunched through /proc/self/exe (the program's file was replaced): keep the program's name.
    platform::keepProgramName(argv[0]);

    // Before any thread starts, so that every thread inherits the mask and only sigtimedwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    auto launch = daemonlifecycle::DaemonLaunch::create(std::vector<std::string>(argv + 1, argv + argc));
    int code = launch->run();
    // Queues and the IPC library keep threads to the end: leave without running their destructors.
    std::_Exit(code);
}
