// Where rendered sampler reports go.
#pragma once

#include <string>

// Called on the analysing sampler's queue, one report at a time.
class SamplerReportStorage {
public:
    virtual ~SamplerReportStorage() = default;
    virtual void store(const std::string& report) = 0;
};
