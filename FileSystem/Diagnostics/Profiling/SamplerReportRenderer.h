// Turns a sampler report into the text its storages keep.
#pragma once

#include <string>

#include "FileSystem/Diagnostics/Profiling/SamplerReport.h"

// Thread-safe: rendering reads only the report.
class SamplerReportRenderer {
public:
    virtual ~SamplerReportRenderer() = default;
    virtual std::string render(const SamplerReport& report) const = 0;
};
