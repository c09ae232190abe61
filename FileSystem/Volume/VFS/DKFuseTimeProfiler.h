// A timing proxy for the cloud file system: it passes every operation to the delegate unchanged and, for
// the twelve calls the volume makes most, measures how long the delegate took. Every 30 seconds it writes
// count, average and median of each measured operation to the log and starts a new period. The mounter
// puts it in front of the cloud file system only when the log level at mount time is debug or verbose.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Common/TimeProfiler/DKTimeProfiler.h"
#include "FileSystem/Volume/VFS/DKFuseForwardingDelegate.h"

// Thread-safe: all methods; no lock around the delegate (the profiler's event store serialises the
// collected durations). The report runs on the global queue and holds the proxy weakly.
class DKFuseTimeProfiler : public DKFuseForwardingDelegate<>, public std::enable_shared_from_this<DKFuseTimeProfiler> {
public:
    static constexpr std::chrono::seconds kCallbackTimeout{30};
    // Writes one line to the system log, whatever the log level (syslog by default).
    using SystemLog = std::function<void(const std::string& line)>;

    static std::shared_ptr<DKFuseTimeProfiler> create(std::shared_ptr<DKFuseDelegateProtocol> originalDelegate,
                                                      SystemLog systemLog = nullptr);

    const std::shared_ptr<DKFuseDelegateProtocol>& originalDelegate() const { return forwardedDelegate(); }
    const std::shared_ptr<DKTimeProfiler>& profiler() const { return m_profiler; }
    // The report of one period: the system-log line, the debug lines, then a new period.
    void timeProfilerCallback(const DKTimeProfiler::Events& events);

    // Measured; every other call goes to the original delegate unchanged.
    Expected<UserData> openFileAtPath(const std::string& path, int mode) override;
    void releaseFileAtPath(const std::string& path, const UserData& userData) override;
    Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                         std::size_t size, off_t offset) override;
    Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                          std::size_t size, off_t offset) override;
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) override;
    std::vector<std::string> contentsAndErrorOfDirectoryAtPath(const std::string& path, std::optional<Error>& error) override;
    Status setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData& userData) override;
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData& userData) override;
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) override;
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string& path) override;
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                   std::uint32_t position) override;
    Status setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                std::uint32_t position, FuseXattrOptions options) override;
    Status removeExtendedAttribute(const std::string& name, const std::string& path) override;

private:
    DKFuseTimeProfiler(std::shared_ptr<DKFuseDelegateProtocol> originalDelegate, SystemLog systemLog);
    // Runs the call and collects its duration under `name`.
    template <typename Call>
    auto measured(const char* name, Call&& call);

    // Set once in create().
    const SystemLog m_systemLog;
    std::shared_ptr<DKTimeProfiler> m_profiler;
};
