// The aggregates of the upload domain: each turns the commands routed to it into events. They are
// rebuilt for every command from the stored events of their entity and run on the thread that performs
// the command; none keeps a lock or a queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CQRS/EventSourcedAggregate.h"
#include "Upload/UploadFailureDetection.h"
#include "Upload/UploadResult.h"
#include "Upload/UploadValidation.h"

namespace upload {

// The lifecycle of one upload: enqueue, start, progress, outcome, finish, abort, cancel and version
// changes. Keeps whether it started, the attempt, and what happened to the local file meanwhile.
// Reports of an attempt other than the current one are dropped (nothing is published).
class UploadStatusAggregate final : public cqrs::EventSourcedAggregateOf<UploadStatusAggregate> {
public:
    static constexpr std::string_view kind = "UploadStatusAggregate";
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr& event) override;

    bool hasStarted() const { return m_hasStarted; }
    std::int64_t uploadAttempt() const { return m_uploadAttempt; }
    const UploadFileStatus& fileStatus() const { return m_fileStatus; }

private:
    std::string pathFor(const std::string& cloudPath) const;
    bool isStale(const std::optional<std::int64_t>& attempt) const { return attempt && *attempt != m_uploadAttempt; }

    bool m_hasStarted = false;
    std::int64_t m_uploadAttempt = 1;
    UploadFileStatus m_fileStatus;
    // Where the file went before the upload started: its reports name that path, whatever path the
    // command that enqueued or started it still had.
    std::optional<std::string> m_movedBeforeStart;
};

// Preparation reports -> preparation events.
class UploadPreparationAggregate final : public cqrs::EventSourcedAggregateOf<UploadPreparationAggregate> {
public:
    static constexpr std::string_view kind = "UploadPreparationAggregate";
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr&) override {}
};

// Validation with the validation group; pre-invalidation from the preparation worker.
class UploadValidationAggregate final : public cqrs::EventSourcedAggregateOf<UploadValidationAggregate> {
public:
    static constexpr std::string_view kind = "UploadValidationAggregate";
    explicit UploadValidationAggregate(std::shared_ptr<UploadValidator> validator) : m_validator(std::move(validator)) {}
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr&) override {}

private:
    std::shared_ptr<UploadValidator> m_validator;
};

// Pause and resume of the one upload queue ("uploads-queue-id").
class UploadQueueAggregate final : public cqrs::EventSourcedAggregateOf<UploadQueueAggregate> {
public:
    static constexpr std::string_view kind = "UploadQueueAggregate";
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr&) override {}
};

// Retry requests of the host.
class UploadDiscoveryAggregate final : public cqrs::EventSourcedAggregateOf<UploadDiscoveryAggregate> {
public:
    static constexpr std::string_view kind = "UploadDiscoveryAggregate";
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr&) override {}
};

// Judges the answer of a regular upload.
class RegularUploadAggregate final : public cqrs::EventSourcedAggregateOf<RegularUploadAggregate> {
public:
    static constexpr std::string_view kind = "RegularUploadAggregate";
    explicit RegularUploadAggregate(std::shared_ptr<UploadFailureDetector> failureDetector) : m_failureDetector(std::move(failureDetector)) {}
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr&) override {}

private:
    std::shared_ptr<UploadFailureDetector> m_failureDetector;
};

// The session of a chunked upload: idle, establishing (first chunk on its way), established with the
// service's upload id, or resuming a session stored before the engine stopped; judges every chunk
// answer. Answers for another session than the current one are dropped. While resuming, a 404 or 410
// answer means the service no longer knows the session, and the attempt starts again at chunk 1.
class ChunkedUploadAggregate final : public cqrs::EventSourcedAggregateOf<ChunkedUploadAggregate> {
public:
    static constexpr std::string_view kind = "ChunkedUploadAggregate";
    enum class SessionState { idle, establishing, established, resuming };

    explicit ChunkedUploadAggregate(std::shared_ptr<UploadFailureDetector> failureDetector) : m_failureDetector(std::move(failureDetector)) {}
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr& event) override;
    SessionState state() const { return m_state; }

private:
    std::shared_ptr<UploadFailureDetector> m_failureDetector;
    SessionState m_state = SessionState::idle;
    std::int64_t m_numberOfChunks = 0;
    std::optional<std::int64_t> m_chunkSize;
    bool m_sessionExpired = false;  // chunks prepared for the expired session may still come
    std::string m_uploadId;
};

// Per-path file status: progress, skips and the host's moves and removals.
class LocalFileStatusAggregate final : public cqrs::EventSourcedAggregateOf<LocalFileStatusAggregate> {
public:
    static constexpr std::string_view kind = "LocalFileStatusAggregate";
    Status handle(const cqrs::CommandPtr& command, const Publisher& publisher) override;
    void apply(const cqrs::EventPtr&) override {}
};

// The skip reason of a failure, or none when the failure leaves no skipped-file row.
std::optional<SkipReason> skipReason(const FileUploadFailure& failure);
// The success payload of an answer: the entry id from "latest_entry_id", else "entry_id" (texts only).
std::optional<UploadSuccessPayload> successPayload(const nlohmann::json& responseJSON);

}  // namespace upload
