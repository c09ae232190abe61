/*
 * Opens the shared suites by the build's identifiers through one common function, which either
 * returns a usable suite or ends the process, so callers need no null check.
 */
#include "Common/DataStorage/AppGroupDefaults.h"

#include <cstdio>
#include <cstdlib>

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"

std::shared_ptr<UserDefaults> AppGroupDefaults::fuseAppGroupDefaults()
{
    return open(BuildInfo::fuseAppGroupIdentifier());
}

std::shared_ptr<UserDefaults> AppGroupDefaults::fpAppGroupDefaults()
{
    return open(BuildInfo::fpAppGroupIdentifier());
}

std::shared_ptr<UserDefaults> AppGroupDefaults::open(const std::string& identifier)
{
    auto defaults = UserDefaults::create(identifier);
    if (!defaults) {
        std::fprintf(stderr, "Cannot get app group defaults: %s\n", defaults.error().description().c_str());
        DKLogCritical("Cannot get app group defaults", (nlohmann::json{{"suite", identifier}, {"error", errorMessage(defaults.error())}}));
        // abort() runs no destructors or exit handlers, so log lines still held in memory have to
        // be written out first.
        DKLogger::sharedInstance()->flush();
        std::abort();
    }
    return *defaults;
}
