// Gathers the system profile: the loaded kernel extensions (synchronously, on the caller's thread), then
// the installed applications (in the background), with the system information; tells its delegate when
// the profile is complete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/KernelExtensionUtilities/DKKextstatWrapper.h"
#include "Common/Shell/DKShellRunnerProtocol.h"
#include "Common/SystemInfo/OVDInstallApplicationFinderDelegate.h"
#include "Common/SystemInfo/OVDInstalledApplicationFinderProtocol.h"
#include "Common/SystemInfo/OVDSystemProfilerDelegate.h"
#include "Common/SystemInfo/OVSystemInformationProviderProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods; fields are guarded by m_mutex. Create with std::make_shared: the profiler
// hands a weak reference to itself to the finder.
class OVDSystemProfiler final : public OVDInstallApplicationFinderDelegate,
                                public std::enable_shared_from_this<OVDSystemProfiler> {
public:
    explicit OVDSystemProfiler(KernelModuleSources kernelModules = KernelModuleSources());

    // Records the collaborators, lists the loaded kernel extensions (blocking), starts the application
    // search and returns. The delegate is held weakly.
    void profileSystemInformation(std::weak_ptr<OVDSystemProfilerDelegate> delegate,
                                  std::shared_ptr<DKShellRunnerProtocol> shellCommandRunner,
                                  std::shared_ptr<OVDInstalledApplicationFinderProtocol> applicationFinder,
                                  std::shared_ptr<OVSystemInformationProviderProtocol> systemInformationProvider);

    // {"System Information": provider details, "Loaded Kexts:": [names], "Installed Applications:":
    // [names]}; "" for what is not known yet.
    nlohmann::json details() const;
    std::vector<std::string> arrayOfLoadedKernalExtensions() const;
    std::optional<std::vector<std::string>> systemLoadedKernelExtensions() const;
    std::optional<std::vector<std::string>> systemInstalledApplications() const;

    void didFinishFindingApplications(const std::vector<std::string>& applications,
                                      const std::optional<Error>& error) override;

private:
    // Set once in the constructor.
    const KernelModuleSources m_kernelModules;

    mutable Mutex m_mutex;
    std::optional<std::vector<std::string>> m_systemLoadedKernelExtensions GUARDED_BY(m_mutex);
    std::optional<std::vector<std::string>> m_systemInstalledApplications GUARDED_BY(m_mutex);
    std::weak_ptr<OVDSystemProfilerDelegate> m_delegate GUARDED_BY(m_mutex);
    std::shared_ptr<DKShellRunnerProtocol> m_shellCommandRunner GUARDED_BY(m_mutex);
    std::shared_ptr<OVDInstalledApplicationFinderProtocol> m_applicationFinder GUARDED_BY(m_mutex);
    std::shared_ptr<OVSystemInformationProviderProtocol> m_systemInformationProvider GUARDED_BY(m_mutex);
};
