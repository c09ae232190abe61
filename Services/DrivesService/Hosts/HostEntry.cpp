#include "Services/DrivesService/Hosts/HostEntry.h"

std::int64_t HostEntry::hostStatusFromServiceStatus(std::int64_t state)
{
    switch (state) {
    case 0: return undetermined;
    case 1: return unreachable;
    case 2: return unhealthy;
    case 3: return notSupported;
    case 4: return availableOnline;
    case 5: return availableOffline;
    default: return availableOnline;
    }
}
