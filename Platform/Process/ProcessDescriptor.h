// Process descriptors (pidfd): a descriptor that refers to one process whatever pid it later has, so a
// signal sent through it never reaches another process that took the pid over.
#pragma once

#include <sys/types.h>

// The process's descriptor (close it with ::close); -1 with errno set when it is gone or the kernel cannot
// give one (ENOSYS).
int openProcessDescriptor(pid_t pid);
// Sends the signal through the descriptor; false when it could not be sent.
bool signalProcessDescriptor(int processDescriptor, int signalNumber);
