// The protocol of the events a sub-bucket merges by key instead of keeping each one.
#pragma once

#include <memory>

#include "Components/AnalyticsEvents/AggregateKey.h"
#include "Components/AnalyticsEvents/AnalyticsEvent.h"

// Interface.
class AggregatableAnalyticsEvent : public virtual AnalyticsEvent {
public:
    virtual AggregateKey aggregateKey() const = 0;
    // The merge of this (held) event with a newer one of the same key: a new event, neither input changed;
    // null when `other` is of another type.
    virtual std::shared_ptr<AnalyticsEvent> aggregate(const AnalyticsEvent& other) const = 0;
};
