// The two network workers: UploadWorker sends a whole file in one request, ChunkedUploadWorker sends
// one chunk. Each turns the uploader's progress, success and failure callbacks into report commands and
// frees its place in its pool when the request ends; a cancelled request (code -999) reports nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CQRS/Worker.h"
#include "Platform/Dispatch/CancellationSlot.h"
#include "Upload/UploadHostInterfaces.h"

namespace upload {

// The modification time as sent with every upload: "Fri, 01 Jan 2021 00:00:05 GMT".
std::string uploadModificationText(Date date);
// Whether the entry id has the on-premises appliance's form (such ids are not sent to the cloud).
bool isVortiqEntryID(const std::string& entryId);

inline constexpr double kProgressAccuracy = 0.01;  // smallest growth of the fraction that is reported

// A worker's one request, which an abort cancels whether it comes before or after the request started.
using AbortableUploadTask = CancellationSlot<UploadTaskPtr>;

// Thread-safe: start and abort may come on different threads (see CancellationSlot).
class UploadWorker final : public cqrs::Worker {
public:
    explicit UploadWorker(std::shared_ptr<Uploader> uploader) : m_uploader(std::move(uploader)) {}
    void handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion) override;

private:
    std::shared_ptr<Uploader> m_uploader;
    AbortableUploadTask m_task;
};

// One send of one chunk: an abort cancels its request and retires it at once, so a later send of the same
// chunk number gets a new worker while the cancelled request ends.
// Thread-safe: as UploadWorker.
class ChunkedUploadWorker final : public cqrs::Worker {
public:
    explicit ChunkedUploadWorker(std::shared_ptr<Uploader> uploader) : m_uploader(std::move(uploader)) {}
    void handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion) override;

private:
    std::shared_ptr<Uploader> m_uploader;
    AbortableUploadTask m_task;
};

}  // namespace upload
