#include "Common/SystemInfo/OVDSystemProfiler.h"

OVDSystemProfiler::OVDSystemProfiler(KernelModuleSources kernelModules) : m_kernelModules(std::move(kernelModules)) {}

void OVDSystemProfiler::profileSystemInformation(
    std::weak_ptr<OVDSystemProfilerDelegate> delegate, std::shared_ptr<DKShellRunnerProtocol> shellCommandRunner,
    std::shared_ptr<OVDInstalledApplicationFinderProtocol> applicationFinder,
    std::shared_ptr<OVSystemInformationProviderProtocol> systemInformationProvider)
{
    {
        MutexLock guard(m_mutex);
        m_delegate = std::move(delegate);
        m_shellCommandRunner = shellCommandRunner;
        m_applicationFinder = applicationFinder;
        m_systemInformationProvider = std::move(systemInformationProvider);
    }
    auto loaded = arrayOfLoadedKernalExtensions();
    {
        MutexLock guard(m_mutex);
        m_systemLoadedKernelExtensions = std::move(loaded);
    }
    if (applicationFinder)
        applicationFinder->findApplicationsByShellRunner(std::move(shellCommandRunner), weak_from_this());
}

std::vector<std::string> OVDSystemProfiler::arrayOfLoadedKernalExtensions() const
{
    std::shared_ptr<DKShellRunnerProtocol> runner;
    {
        MutexLock guard(m_mutex);
        runner = m_shellCommandRunner;
    }
    DKKextstatWrapper wrapper(std::move(runner), m_kernelModules);
    std::vector<std::string> names;
    for (const auto& info : wrapper.loadedExtensions())
        names.push_back(info->name());
    return names;
}

void OVDSystemProfiler::didFinishFindingApplications(const std::vector<std::string>& applications,
                                                     const std::optional<Error>& /*error*/)
{
    std::shared_ptr<OVDSystemProfilerDelegate> delegate;
    {
        MutexLock guard(m_mutex);
        m_systemInstalledApplications = applications;
        delegate = m_delegate.lock();
    }
    if (delegate)
        delegate->didFinishSytemProfiling(*this);
}

nlohmann::json OVDSystemProfiler::details() const
{
    MutexLock guard(m_mutex);
    auto listOrEmpty = [](const std::optional<std::vector<std::string>>& list) -> nlohmann::json {
        return list ? nlohmann::json(*list) : nlohmann::json("");
    };
    return {
        {"System Information", m_systemInformationProvider ? m_systemInformationProvider->details() : nlohmann::json("")},
        {"Loaded Kexts:", listOrEmpty(m_systemLoadedKernelExtensions)},
        {"Installed Applications:", listOrEmpty(m_systemInstalledApplications)},
    };
}

std::optional<std::vector<std::string>> OVDSystemProfiler::systemLoadedKernelExtensions() const
{
    MutexLock guard(m_mutex);
    return m_systemLoadedKernelExtensions;
}

std::optional<std::vector<std::string>> OVDSystemProfiler::systemInstalledApplications() const
{
    MutexLock guard(m_mutex);
    return m_systemInstalledApplications;
}
