#include "Platform/Process/ProcessDescriptor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

int openProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool signalProcessDescriptor(int processDescriptor, int signalNumber)
{
#ifdef SYS_pidfd_send_signal
    return ::syscall(SYS_pidfd_send_signal, processDescriptor, signalNumber, nullptr, 0) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}
