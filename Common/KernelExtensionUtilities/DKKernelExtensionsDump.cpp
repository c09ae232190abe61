/*
 * Reads the loaded extensions through a wrapper, gathers the third-party names in one pass and
 * logs up to two messages, counts first and names second. The overload without parameters only
 * supplies the real wrapper, logger and level, so the other can run on any list.
 */
#include "Common/KernelExtensionUtilities/DKKernelExtensionsDump.h"

#include "Common/KernelExtensionUtilities/DKKextstatWrapper.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Shell/DKShellCommandRunner.h"

namespace {

// The virtualization product's extensions: its bundle ids on the other platform, its module names here.
bool isVirtualBoxExtension(const std::string& name)
{
    // Case-sensitive match at the start of the name: "vboxdrv" counts, "my_vbox" does not.
    return name.starts_with("org.virtualbox") || name.starts_with("vbox");
}

}  // namespace

void DKKernelExtensionsDump::dumpKernelExtensionsInfo()
{
    DKKextstatWrapper wrapper(std::make_shared<DKShellCommandRunner>());
    dumpKernelExtensionsInfo(wrapper, DKLogger::sharedInstance(), DKLogger::globalLogLevel());
}

void DKKernelExtensionsDump::dumpKernelExtensionsInfo(const DKKextstatWrapper& wrapper,
                                                      const std::shared_ptr<DKLogger>& logger, int globalLevel)
{
    const auto& thirdParty = wrapper.loadedThirdPartyExtensions();
    bool containsVirtualBox = false;
    std::string names;
    for (const auto& info : thirdParty) {
        containsVirtualBox = containsVirtualBox || isVirtualBoxExtension(info->name());
        // The separator is empty only while no name has been added, so "a" and "b" give "a, b".
        names += (names.empty() ? "" : ", ") + info->name();
    }
    // The level is tested before the logger is touched, so a level below both thresholds makes no
    // use of `logger`; otherwise it must not be null.
    if (globalLevel >= DKLoggerLevelInfo)
        logger->logMessage("Kernel extensions info.", DKLoggerLevelInfo,
                           {{"loadedTotal", wrapper.loadedExtensions().size()},
                            {"loadedThirdParty", thirdParty.size()},
                            {"containsVirtualBox", containsVirtualBox ? "yes" : "no"}},
                           __FILE__, __PRETTY_FUNCTION__, __LINE__);
    if (globalLevel >= DKLoggerLevelDebug)
        logger->logMessage("Kernel thirdparty extensions.", DKLoggerLevelDebug, {{"extensions", names}}, __FILE__,
                           __PRETTY_FUNCTION__, __LINE__);
}
