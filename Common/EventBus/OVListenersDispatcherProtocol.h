// The registration interface that components are given by the owner of the event bus.
#pragma once

#include <memory>
#include <optional>

#include "Common/EventBus/ListenersDispatcherOptions.h"
#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVEventType.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods. A listener registered twice is called twice per event; registrations hold
// the listener and the queue weakly.
class OVListenersDispatcherProtocol {
public:
    virtual ~OVListenersDispatcherProtocol() = default;

    // Every event, no options, the dispatcher's default queue.
    virtual void addListener(const std::shared_ptr<OVEventListener>& listener) = 0;
    // Every event, the default queue.
    virtual void addListener(const std::shared_ptr<OVEventListener>& listener, const ListenersDispatcherOptions& options) = 0;
    // Events of the type or a derived type, no options, the default queue.
    virtual void addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType) = 0;
    virtual void addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType,
                             const ListenersDispatcherOptions& options) = 0;
    // No options; the listener is called on the queue, which the caller keeps alive.
    virtual void addListener(const std::shared_ptr<OVEventListener>& listener, const OVEventType& eventType,
                             const DispatchQueuePtr& queue) = 0;
    // The one registration that does the work: type or none (every event), options or none, a queue.
    virtual void addListener(const std::shared_ptr<OVEventListener>& listener, const std::optional<OVEventType>& eventType,
                             const std::optional<ListenersDispatcherOptions>& options, const DispatchQueuePtr& queue) = 0;
};
