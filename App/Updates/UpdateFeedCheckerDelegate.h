// What the update checker asks and tells its owner.
#pragma once

#include <string>

#include "App/Updates/DKVersionComparator.h"
#include "App/Updates/UpdateFeed.h"
#include "Platform/Error.h"

// Called on the checker's network thread or on the caller's; implementations are thread-safe.
class UpdateFeedCheckerDelegate {
public:
    virtual ~UpdateFeedCheckerDelegate() = default;
    // Asked before every check, automatic or not; false: no request is made.
    virtual bool updaterMayCheckForUpdates() = 0;
    // The ordering of two versions (ascending when a comes before b).
    virtual DKVersionComparator::Ordering compareVersions(const std::string& a, const std::string& b) = 0;
    // The feed names a version newer than the running one: the newest of them. Its page address is empty
    // unless it is https on the feed's own host.
    virtual void didFindValidUpdate(const UpdateFeedItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    // The check failed: the feed could not be fetched (a URLError), answered other than 200, was too
    // long or could not be read.
    virtual void didAbortWithError(const Error& error) = 0;
};
