// The health of one backend, as the health check finds it. Only `online` and `offline` backends may be
// chosen for requests; the numbers travel in the services reported to the application.
#pragma once

#include <string>

enum class ServiceStatus : int { undetermined = 0, unreachable = 1, unhealthy = 2, unsupported = 3, online = 4, offline = 5 };

// The name: "undetermined", "unreachable", ...
std::string toString(ServiceStatus status);
// online or offline.
bool isAvailable(ServiceStatus status);
