// Finds the names of the installed applications, in the background.
#pragma once

#include <memory>

#include "Common/Shell/DKShellRunnerProtocol.h"
#include "Common/SystemInfo/OVDInstallApplicationFinderDelegate.h"

class OVDInstalledApplicationFinderProtocol {
public:
    virtual ~OVDInstalledApplicationFinderProtocol() = default;
    // Both return at once; the delegate (held weakly) hears the result on a background queue.
    virtual void findApplicationsByShellRunner(std::shared_ptr<DKShellRunnerProtocol> shellRunner,
                                               std::weak_ptr<OVDInstallApplicationFinderDelegate> delegate) = 0;
    virtual void findApplicationsWithDelegate(std::weak_ptr<OVDInstallApplicationFinderDelegate> delegate) = 0;
};
