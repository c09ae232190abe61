/*
 * Writes the report unchanged, then flushes so it appears at once.
 */
#include "FileSystem/Diagnostics/Profiling/ConsoleSamplerReportStorage.h"

#include <cstdio>

void ConsoleSamplerReportStorage::store(const std::string& report)
{
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}
