// The upload data provider's announcement on the daemon's event bus that an upload was created, started,
// failed or done; the listing cache listens to show files still being uploaded.
#pragma once

#include <string>

#include "Common/EventBus/OVEvent.h"
#include "Upload/UploadTransferObjects.h"

// Immutable value.
class OrvaneFileUploaderEvent final : public OVEvent {
public:
    // 0 created, 1 started, 2 failed, 4 done (3 is not sent).
    enum Status : unsigned { created = 0, started = 1, failed = 2, done = 4 };

    OrvaneFileUploaderEvent(upload::FileDTO file, unsigned status) : m_file(std::move(file)), m_status(status) {}

    const upload::FileDTO& file() const { return m_file; }
    unsigned status() const { return m_status; }
    const std::string& path() const { return m_file.path; }
    std::string description() const override { return "OrvaneFileUploaderEvent " + std::to_string(m_status) + " " + m_file.path; }

private:
    // Set once in the constructor.
    const upload::FileDTO m_file;
    const unsigned m_status;
};
