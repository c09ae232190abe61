// The installed kernel extensions. On Linux these are the module files installed for the running kernel,
// listed in <modules folder>/modules.dep, read once at creation; each has the kernel release as version.
// The reader of the other platform's JSON listing (name, version, path) is kept for reports in that form.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/KernelExtensionUtilities/DKKextInstalledInfo.h"
#include "Common/Shell/DKShellRunnerProtocol.h"

// Immutable after creation. Thread-safe: all methods.
class DKKmutilWrapper {
public:
    // `modulesFolder`: none for /lib/modules/<running kernel release>.
    explicit DKKmutilWrapper(std::shared_ptr<DKShellRunnerProtocol> shellRunner,
                             std::optional<std::filesystem::path> modulesFolder = std::nullopt);

    const std::vector<DKKextInstalledInfo>& loadedExtensions() const { return m_installedExtensions; }

    // A JSON array of objects; those with "name", "version" and "path" become records in array order.
    // Anything else (invalid JSON, another root) gives an empty list.
    static std::vector<DKKextInstalledInfo> processRawCommandOutput(const std::string& output);
    // One record per line of modules.dep ("kernel/fs/fuse/fuse.ko.xz: deps..."): the module name, the
    // given version, the file's absolute path under `modulesFolder`.
    static std::vector<DKKextInstalledInfo> processModulesDep(const std::string& modulesDep,
                                                              const std::filesystem::path& modulesFolder,
                                                              const std::string& version);

private:
    // Set once in the constructor.
    std::shared_ptr<DKShellRunnerProtocol> m_shellRunner;
    std::vector<DKKextInstalledInfo> m_installedExtensions;
};
