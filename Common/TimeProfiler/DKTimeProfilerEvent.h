// One named series of measured durations (nanoseconds) with its count, average and median. The
// application's start-up time and the daemons' profilers collect into these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards the values and their sum).
class DKTimeProfilerEvent {
public:
    explicit DKTimeProfilerEvent(std::string name);
    static std::shared_ptr<DKTimeProfilerEvent> eventWithName(std::string name);

    // Adds the value to the sum (wrapping on overflow) and appends it.
    void addValue(std::uint64_t nanoseconds);

    const std::string& name() const { return m_name; }
    // A copy, in the order added.
    std::vector<std::uint64_t> values() const;
    std::uint64_t sum() const;
    // 0 without values; otherwise sum / count in single precision.
    float average() const;
    // 0 without values; otherwise the element at count / 2 of the sorted values (the upper middle one).
    std::uint64_t median() const;
    // "Event: '<name>' count=<n> average=<ms> ms median=<ms> ms".
    std::string description() const;

private:
    // Set once in the constructor.
    const std::string m_name;
    mutable Mutex m_mutex;
    std::vector<std::uint64_t> m_values GUARDED_BY(m_mutex);
    std::uint64_t m_sum GUARDED_BY(m_mutex) = 0;
};
