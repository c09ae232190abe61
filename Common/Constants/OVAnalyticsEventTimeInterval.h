// Periods of the analytics events.
#pragma once

#include <chrono>

// Constants; no state.
class OVAnalyticsEventTimeInterval {
public:
    using Seconds = std::chrono::duration<double>;
    // Period of the analytics-warehouse events.
    static constexpr Seconds bigQueryEventsPeriod{900.0};
    // Local-read event period used when the cloud configuration has no "localReadEventPeriod".
    static constexpr Seconds localReadEventsPeriod{600.0};
    // New-session threshold of the analytics.
    static constexpr Seconds newSessionThreshold{10.0};
};
