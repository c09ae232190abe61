// A summary of the loaded kernel extensions for the diagnostic log: how many are loaded, how many are
// third party, whether a virtualization product's are among them, and (at debug level) their names.
#pragma once

#include <memory>

class DKKextstatWrapper;
class DKLogger;

// Stateless. Thread-safe; blocks while the module list is read.
class DKKernelExtensionsDump {
public:
    // Reads the loaded extensions and logs to the shared DKLogger at the process's global level.
    static void dumpKernelExtensionsInfo();
    // The same over a given list, logger and global level.
    static void dumpKernelExtensionsInfo(const DKKextstatWrapper& wrapper, const std::shared_ptr<DKLogger>& logger,
                                         int globalLevel);
};
