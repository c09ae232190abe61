// What the cloud events read of the current user's account: the token for the subscription, the drive's
// names and ids for the headers and for recognising this client's own changes.
#pragma once

#include <cstdint>
#include <string>

struct REDAccount {
    std::string accessToken;   // secret: never logged
    std::string actualDomain;  // first dot-separated label of the drive's actual domain (or the whole domain)
    std::string deviceId;      // this client's device id ("Orvane-Client-Id", "syncClientId")
    std::uint64_t userId = 0;  // the drive's user id
    std::string workgroupId;   // of the current token; sent with the events request
};
