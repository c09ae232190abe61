// The loaded kernel extensions. On Linux these are the loaded kernel modules, read from /proc/modules and
// /sys/module once, at creation; a module built outside the kernel tree (taint flag "O") is third party.
// The parser of the other platform's loaded-extension table is kept for reports in that format.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common/KernelExtensionUtilities/DKKextInfo.h"
#include "Common/Shell/DKShellRunnerProtocol.h"

// Where the module lists live; tests point these at a temporary folder.
struct KernelModuleSources {
    std::filesystem::path procModules = "/proc/modules";
    std::filesystem::path sysModule = "/sys/module";
};

// Immutable after creation. Thread-safe: all methods. Creation blocks while the lists are read.
class DKKextstatWrapper {
public:
    using KextList = std::vector<std::shared_ptr<DKKextInfo>>;

    explicit DKKextstatWrapper(std::shared_ptr<DKShellRunnerProtocol> shellRunner,
                               KernelModuleSources sources = KernelModuleSources());

    const std::shared_ptr<DKShellRunnerProtocol>& shellRunner() const { return m_shellRunner; }
    // In table order.
    const KextList& loadedExtensions() const { return m_loadedKernelExtensions; }
    const KextList& loadedThirdPartyExtensions() const { return m_loadedThirdPartyKernelExtensions; }

    // Parses the loaded-extension table (Index Refs Address Size Wired Name (Version) UUID <linked>): lines
    // of at least 8 blank-separated pieces whose first two are integers; the rest is skipped.
    static KextList processRawCommandOutput(const std::string& output);
    // Parses /proc/modules ("name size refcount deps state address [taint]"); the version and source
    // checksum come from <sysModule>/<name>/version and srcversion when present. Index: the line number
    // from 1; size and wired: the module's size; third party: taint contains "O".
    static KextList processProcModules(const std::string& procModules, const std::filesystem::path& sysModule);

private:
    // Set once in the constructor.
    std::shared_ptr<DKShellRunnerProtocol> m_shellRunner;
    KextList m_loadedKernelExtensions;
    KextList m_loadedThirdPartyKernelExtensions;
};
