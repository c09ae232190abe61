// What a component implements to hear that an account's cloud configuration may have changed: after
// every fetched reply, drive mount and drive removal it is called back with the notifier, which it then
// asks its questions.
#pragma once

#include <memory>

class DKCloudConfigurationUpdatesNotifierProtocol;

// Called on the thread that delivered the change (the event bus's delivery queue), or on the thread that
// registered the observer for the first call; an observer that needs the main queue moves its work there.
// The call runs under the notifier's observer lock: an observer must not register from within it.
class DKCloudConfigurationUpdatesObserver {
public:
    virtual ~DKCloudConfigurationUpdatesObserver() = default;
    // notifier: the notifier that calls; never null. An observer may keep it to ask later.
    virtual void cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier) = 0;
};
