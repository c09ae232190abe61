#include "Common/Networking/DKFreePortDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Common/Logger/DKLogger.h"

std::optional<uint16_t> DKFreePortDiscovery::getFreePort() const
{
    std::optional<uint16_t> port;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = 0;
        sockaddr_storage bound{};
        socklen_t length = sizeof(bound);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 1) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
            if (bound.ss_family == AF_INET)
                port = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
            else if (bound.ss_family == AF_INET6)
                port = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
            else
                DKLogError("The family is neither IPv4 nor IPv6. Can't handle!!!", nullptr);
        }
        ::close(fd);
    }
    DKLogDebug("Free port discovery",
               (nlohmann::json{{"Free port", port ? nlohmann::json(*port) : nlohmann::json("0")}}));
    return port;
}
