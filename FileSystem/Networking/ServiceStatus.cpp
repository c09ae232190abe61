#include "FileSystem/Networking/ServiceStatus.h"

std::string toString(ServiceStatus status)
{
    switch (status) {
    case ServiceStatus::undetermined: return "undetermined";
    case ServiceStatus::unreachable: return "unreachable";
    case ServiceStatus::unhealthy: return "unhealthy";
    case ServiceStatus::unsupported: return "unsupported";
    case ServiceStatus::online: return "online";
    case ServiceStatus::offline: return "offline";
    }
    return "undetermined";
}

bool isAvailable(ServiceStatus status) { return status == ServiceStatus::online || status == ServiceStatus::offline; }
