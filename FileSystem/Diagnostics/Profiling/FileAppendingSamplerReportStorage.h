// Appends each sampler report, followed by a line break, to one file that only its owner may read
// (0600). The file is bounded like the other logs: past its maximum size it moves to "<name>.1" (older
// ones to ".2" and on, the oldest dropped) and a new file starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "FileSystem/Diagnostics/Profiling/SamplerReportStorage.h"

// Called on one queue at a time (the analysing sampler's); a failed write is reported on standard error
// and the report is dropped.
class FileAppendingSamplerReportStorage final : public SamplerReportStorage {
public:
    static constexpr std::uint64_t kMaximumFileSize = 10485760;  // 10 MiB, as the diagnostic logs
    static constexpr std::uint32_t kMaximumNumberOfFiles = 3;     // the current file and two older ones

    explicit FileAppendingSamplerReportStorage(std::filesystem::path path, std::uint64_t maximumFileSize = kMaximumFileSize,
                                               std::uint32_t maximumNumberOfFiles = kMaximumNumberOfFiles);
    void store(const std::string& report) override;
    const std::filesystem::path& path() const { return m_path; }

private:
    void rotate();

    // Set once in the constructor.
    const std::filesystem::path m_path;
    const std::uint64_t m_maximumFileSize;
    const std::uint32_t m_maximumNumberOfFiles;
};
