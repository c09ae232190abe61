// The aggregatable events that merge by collecting their items, each one once (the skipped files of a
// drive). `Item` is the kind's item type.
#pragma once

#include <vector>

#include "Components/AnalyticsEvents/AggregatableAnalyticsEvent.h"

// Interface.
template <typename Item>
class SetAggregatableAnalyticsEvent : public AggregatableAnalyticsEvent {
public:
    using EventProperties = Item;
    // The items the event stands for, in the order they were first seen.
    virtual const std::vector<Item>& aggregatedItems() const = 0;
};
