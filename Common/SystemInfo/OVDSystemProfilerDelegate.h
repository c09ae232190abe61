// What the system profiler reports when its profile is complete.
#pragma once

class OVDSystemProfiler;

class OVDSystemProfilerDelegate {
public:
    virtual ~OVDSystemProfilerDelegate() = default;
    // Called once per profile, on the application finder's background queue.
    virtual void didFinishSytemProfiling(OVDSystemProfiler& profiler) = 0;
};
