// The aggregatable events that merge by adding up how often they happened (local reads, missing files).
#pragma once

#include <cstdint>

#include "Components/AnalyticsEvents/AggregatableAnalyticsEvent.h"

// Interface.
class CounterAggregatableAnalyticsEvent : public AggregatableAnalyticsEvent {
public:
    // How many occurrences the event stands for (the kind's "count").
    virtual std::int64_t eventCount() const = 0;
};
