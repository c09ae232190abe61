// Writes each sampler report to the standard error of the process (a developer's terminal).
#pragma once

#include "FileSystem/Diagnostics/Profiling/SamplerReportStorage.h"

// Stateless.
class ConsoleSamplerReportStorage final : public SamplerReportStorage {
public:
    void store(const std::string& report) override;
};
