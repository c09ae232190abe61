// Two values the application derives from an integration for co-editing: an identifier that tells apart
// integrations sharing an app id, and the file-size limit (KiB) of the "sizeKB" limitation it hits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PartnerIntegrations/Integration.h"

namespace partnerkit {

// "appId" + appId + "name" + name for "mswopibeta"; the app id itself otherwise.
std::string uniqueIdentifier(const Integration& integration);
// The number of the first "sizeKB" limitation hit, in KiB; none when there is none or it is no number.
std::optional<std::int64_t> fileSizeLimit(const Integration& integration);

}  // namespace partnerkit
