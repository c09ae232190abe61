// The protocol of every analytics event: its kind, its stored form, where it is filed, its own
// properties and its log form. Events are plain data: built on one thread, then only read, except that
// the application's facade sets the additional parameters of a warehouse-bound event once before it
// files it.
#pragma once

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Analytics/AnalyticsStoredForm.h"
#include "Components/AnalyticsEvents/AnalyticsEventType.h"

// Interface; the kinds derive from it virtually (a kind may also be aggregatable and warehouse-bound).
class AnalyticsEvent {
public:
    virtual ~AnalyticsEvent() = default;
    virtual std::string kind() const = 0;
    // Keys in declaration order.
    virtual nlohmann::ordered_json encoded() const = 0;
    virtual AnalyticsEventType eventType() const = 0;
    virtual nlohmann::json properties() const = 0;
    // {"type", "module", "event", "event_datetime", "properties"} for warehouse-bound events (the
    // properties completed with the additional parameters, own keys winning); {"type", "properties"} for
    // the local-read event.
    virtual nlohmann::json jsonRepresentation() const = 0;
};
