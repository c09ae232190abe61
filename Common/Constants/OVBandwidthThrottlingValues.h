// The special values of the bandwidth limits (rates in kilobytes per second) and the rule for a rate a
// user may set.
#pragma once

#include <cstdint>

// Constants and one pure check; no state.
class OVBandwidthThrottlingValues {
public:
    static constexpr std::int64_t unlimitedValue = 0;  // no limit
    static constexpr std::int64_t defaultValue = -1;   // the default setting (also: leave unchanged)
    static constexpr std::int64_t minRateValue = 25;   // smallest rate that may be set

    // A rate is valid when it is unlimitedValue or defaultValue, or at least minRateValue; so 1 to 24
    // and every negative value other than -1 are rejected.
    static constexpr bool isValidRate(std::int64_t rate)
    {
        return rate == unlimitedValue || rate == defaultValue || rate >= minRateValue;
    }
};
