// Whether a local (AF_UNIX) stream socket accepts a connection now: the display and session-bus checks ask
// it before they rely on a server being there.
#pragma once

#include <string>

// abstract: the name is in the abstract namespace (no file). False for an empty or too long name.
// Thread-safe.
bool unixSocketAcceptsConnections(const std::string& path, bool abstract);
