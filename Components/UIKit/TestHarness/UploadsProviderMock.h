// The test harness's uploads for the co-editing session: the entries of the scenario's uploads
// (UploadScenario), read at each call. A drive's scheduled uploads are its entries still transferring or
// failed (the drive named exactly, letter case counting); an observer hears the whole list once, when it
// registers, and never again.
#pragma once

#include <memory>
#include <vector>

#include "Components/Collaboration/CollaborationUploadsProvider.h"

class Scenario;

// Thread-safe: immutable once made. Answers on the caller's thread.
class UploadsProviderMock final : public CollaborationUploadsProvider {
public:
    // None is the default scenario.
    explicit UploadsProviderMock(std::shared_ptr<const Scenario> scenario);

    std::vector<CollaborationUpload> scheduledUploads(const std::string& driveId) override;
    std::shared_ptr<void> observe(Observer observer) override;

    const std::vector<CollaborationUpload>& entries() const;

private:
    const std::shared_ptr<const Scenario> m_scenario;
};
