// Three stateless sagas: the upload method policy (regular or chunked), the regular-upload policy
// (regular-upload outcomes into lifecycle reports, aborts into request cancels) and the local-file-status
// policy (lifecycle events into per-path file status reports).
#pragma once

#include <cstdint>
#include <memory>

#include "CQRS/Saga.h"
#include "Upload/UploadHostInterfaces.h"

namespace upload {

inline constexpr std::int64_t kDefaultChunkingThreshold = 134217728;  // bytes: 128 MiB
inline constexpr std::int64_t kDefaultChunkSize = 134217728;          // bytes: 128 MiB
// Chunks copied and checksummed at once, across all uploads (each holds a 4 MiB buffer).
inline constexpr unsigned kChunkPreparationWidth = 4;

// The whole-number value of a configuration key, or the default.
std::int64_t configurationInteger(const nlohmann::json& configuration, const char* key, std::int64_t fallback);
// The number of chunks of a file: size / chunkSize rounded up.
std::int64_t numberOfChunks(std::int64_t fileSize, std::int64_t chunkSize);

// Queue: "com.orvane.uploadScheduling". A file goes in chunks when it is larger than the configured
// threshold, the drive is not connected through the appliance, and it makes more than one chunk (a
// one-chunk chunked upload could never complete its session).
class UploadMethodPolicy final : public cqrs::Saga {
public:
    UploadMethodPolicy(std::shared_ptr<OVCloudConfigurationProvider> cloudConfigurationProvider,
                       std::shared_ptr<OVUploadConnectionStateMonitor> connectionStateMonitor)
        : m_cloudConfigurationProvider(std::move(cloudConfigurationProvider)),
          m_connectionStateMonitor(std::move(connectionStateMonitor)) {}
    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;

private:
    std::shared_ptr<OVCloudConfigurationProvider> m_cloudConfigurationProvider;
    std::shared_ptr<OVUploadConnectionStateMonitor> m_connectionStateMonitor;
};

// Queue: "com.orvane.regularUpload".
class RegularUploadPolicy final : public cqrs::Saga {
public:
    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;
};

// Queue: "com.orvane.localFileStatusQueue".
class LocalFileStatusPolicy final : public cqrs::Saga {
public:
    Expected<std::vector<cqrs::CommandPtr>> run(const cqrs::EventPtr& event) override;
};

}  // namespace upload
