// When a file was last opened or released through the mounted drive, by path without regard to case: a
// file counts as closed ten seconds after its last recorded open or release.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex).
class DKFileSynchronizationTimeProvider {
public:
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;
    static constexpr std::chrono::seconds kClosedAfter{10};

    explicit DKFileSynchronizationTimeProvider(Now now = {});

    void updateSynchronizationTimeForPath(const std::string& path);
    // Seconds since 2001-01-01 00:00 UTC; 0 when none is recorded (or it expired).
    double synchronizationTimeForPath(const std::string& path);
    bool isFileClosedAtPath(const std::string& path);

private:
    double nowSince2001() const;

    const Now m_now;
    Mutex m_mutex;
    // Guarded by m_mutex: lower-cased path -> recorded time (seconds since 2001).
    std::map<std::string, double> m_times GUARDED_BY(m_mutex);
};
