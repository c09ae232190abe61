// The bus events of the sync-status service; both carry nothing. The status event is throttled (one
// delivery per half second) and the service itself listens to it to hand the new summary on.
#pragma once

#include "Common/EventBus/OVEvent.h"

// Something that can change the sync status changed.
class DKSyncStatusServiceStatusUpdatedEvent final : public OVEvent {};

// A drive's recent uploads of the sync engine were stored anew; the recent-files list refreshes on it.
class DKSyncStatusServiceRecentlyUploadedChangedEvent final : public OVEvent {};
