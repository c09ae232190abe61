// The session settings made from the proxy in force.
#pragma once

#include <optional>
#include <string>

#include "Common/Models/NetworkingProxy.h"
#include "Common/UserInfo/OVProxyProvider.h"
#include "Modules/Networking/URLLoading/URLSession.h"

// Host and port, the enable flag of the proxy's kind, and the credentials only when both are present.
ConnectionProxy connectionProxyDictionary(const NetworkingProxy& proxy);
