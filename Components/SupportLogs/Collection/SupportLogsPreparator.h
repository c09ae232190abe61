// Copies an ordered list of descriptors into a work folder for a support-log archive. A missing source is
// skipped; any other failure is remembered per source and reported once, after every descriptor was
// tried. Excluded file names are deleted from everything copied.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Components/SupportLogs/Collection/SupportLogDescriptor.h"

struct PreparationError {
    static constexpr const char* kDomain = "PreparationError";
    enum class Code : int { preparationFailed = 0 };

    // Per source path, the last error that collecting it raised.
    std::map<std::string, Error> failures;

    // For every failure: "<source> - <error message or (unknown)> \n".
    std::string description() const;
    // Domain kDomain, code preparationFailed, message description(); each failure's error in the user info
    // under "failures"/<source>.
    Error toError() const;
};

// Made for one use; no state between runs. Thread-safe: prepareLogs may run on any thread, but two runs
// need different work folders.
class SupportLogsPreparator {
public:
    SupportLogsPreparator(std::vector<SupportLogDescriptor> descriptors, std::vector<std::string> excludedFilenames,
                          std::shared_ptr<DKFileManagerProtocol> fileManager);

    // Creates the work folder (with missing parents) and collects every descriptor into it. Fails with the
    // file manager's error when the folder cannot be created, else with a PreparationError when collecting
    // one or more descriptors failed (what was copied stays).
    [[nodiscard]] Status prepareLogs(const std::filesystem::path& workFolder) const;

    const std::vector<SupportLogDescriptor>& descriptors() const { return m_descriptors; }
    const std::vector<std::string>& excludedFilenames() const { return m_excludedFilenames; }

private:
    Status collect(const SupportLogDescriptor& descriptor, const std::filesystem::path& workFolder) const;
    Status removeExcluded(const std::filesystem::path& target) const;

    // Set once in the constructor.
    const std::vector<SupportLogDescriptor> m_descriptors;
    const std::vector<std::string> m_excludedFilenames;
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
};
