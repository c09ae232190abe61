// The files of the IPC server's Unix sockets, removed at termination: the messaging library leaves them
// behind when the sockets close.
#pragma once

class OrvaneDriveIPCConfiguration;

// Stateless. Any thread.
class ServerSocketFiles {
public:
    // Removes the socket files of `configuration`'s "ipc://" endpoints (only sockets; anything else stays).
    static void remove(OrvaneDriveIPCConfiguration& configuration);
};
