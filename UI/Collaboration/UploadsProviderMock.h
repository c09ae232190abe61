// The test harness's uploads for the co-editing session: the upload entries of the scenario document's
// "uploadScenario" ({"entries": [...]}), fixed for the run. A drive's scheduled uploads are its entries
// still transferring or failed (the drive named exactly, letter case counting); an observer hears the
// whole list once, when it registers, and never again.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "Components/Collaboration/CollaborationUploadsProvider.h"
#include "Platform/Error.h"

struct UploadScenario {
    std::vector<CollaborationUpload> entries;

    // {"entries": [{"path", "driveId", "state": {"base": "transfering" with "progress" | "transfered" |
    // "failed" with "reason"}, "timestamp": seconds since 1 January 2001}]}, every key required.
    static Expected<UploadScenario> decode(const nlohmann::json& json);
    nlohmann::json encode() const;
};

// Thread-safe: immutable once made. Answers on the caller's thread.
class UploadsProviderMock final : public CollaborationUploadsProvider {
public:
    // The sub-document as the scenario holds it: an empty object (the default scenario's) has no
    // entries; one that does not decode is logged and has none either.
    explicit UploadsProviderMock(const nlohmann::json& uploadScenario);

    std::vector<CollaborationUpload> scheduledUploads(const std::string& driveId) override;
    std::shared_ptr<void> observe(Observer observer) override;

    const std::vector<CollaborationUpload>& entries() const { return m_scenario.entries; }

private:
    const UploadScenario m_scenario;
};
