/*
 * Copies a proxy's address into session settings; a proxy that is neither https nor http still
 * gets its host and port, but with both enable flags false.
 */
#include "Modules/Networking/APIClient/Helpers/NetworkingProxy.h"

ConnectionProxy connectionProxyDictionary(const NetworkingProxy& proxy)
{
    ConnectionProxy dictionary;
    dictionary.host = proxy.ip();
    dictionary.port = proxy.port();
    dictionary.httpsEnable = proxy.type() == NetworkingProxyType::https;
    dictionary.httpEnable = proxy.type() == NetworkingProxyType::http;
    if (proxy.username() && proxy.password()) {
        dictionary.username = proxy.username();
        dictionary.password = proxy.password();
    }
    return dictionary;
}
