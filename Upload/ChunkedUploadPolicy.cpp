// The chunked-upload saga.
#include "Upload/ChunkedUploadPolicy.h"

#include <algorithm>

#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"

namespace upload {
namespace {

using List = std::vector<cqrs::CommandPtr>;
using Case = ChunkedUploadPolicy::ChunkProgress::Case;

Error missingMetadata() { return Error::make(kChunkedUploadPolicyErrorDomain, 0, "No chunked upload metadata (missingMetadata)"); }

cqrs::CommandPtr prepare(const std::string& id, std::int64_t number, const ChunkedUploadPolicy::Metadata& record)
{
    PrepareChunkCommand c;
    c.id = id, c.number = number, c.versionPath = record.versionPath, c.attributes = record.attributes;
    return command(std::move(c));
}

cqrs::CommandPtr removeChunk(const std::string& id, const std::string& versionPath, std::int64_t number)
{
    RemoveChunkCommand c;
    c.id = id, c.versionPath = versionPath, c.number = number;
    return command(std::move(c));
}

cqrs::CommandPtr finish(const std::string& id)
{
    FinishChunkedUploadCommand c;
    c.id = id;
    return command(std::move(c));
}

cqrs::CommandPtr reportFailed(const std::string& id, const std::string& cloudPath, const std::string& versionPath,
                              UploadFailureReason reason, std::optional<std::int64_t> attempt)
{
    ReportUploadFailedCommand c;
    c.id = id, c.cloudPath = cloudPath, c.versionPath = versionPath, c.reason = reason, c.attempt = attempt;
    return command(std::move(c));
}

cqrs::CommandPtr abortChunk(const std::string& id, std::int64_t number, bool removal = false)
{
    AbortChunkedUploadCommand c;
    c.uploadId = id, c.number = number, c.removal = removal;
    return command(std::move(c));
}

// Whether every chunk but the last was sent.
bool othersFinished(const ChunkedUploadPolicy::Metadata& record)
{
    auto finished = std::count_if(record.chunksProgress.begin(), record.chunksProgress.end(), [&](const auto& entry) {
        return entry.first != record.numberOfChunks && entry.second.base == Case::finished;
    });
    return finished == record.numberOfChunks - 1;
}

cqrs::CommandPtr uploadChunk(const std::string& id, const ChunkedUploadPolicy::Metadata& record, const UploadChunk& chunk)
{
    UploadChunkCommand c;
    c.uploadId = id, c.cloudPath = record.cloudPath, c.attributes = record.attributes, c.chunk = chunk;
    c.entryId = record.entryId, c.attempt = record.attempt;
    return command(std::move(c));
}

// Starts the middle chunks not asked for yet, lowest number first, while fewer than `limit` chunks are
// under way, and the last chunk (it ends the session) only once every other chunk was sent. Chunks are
// thus prepared in increasing number order, which the chunking worker's sequential read relies on.
void fillWindow(const std::string& id, ChunkedUploadPolicy::Metadata& record, std::int64_t limit, List& commands)
{
    auto underWay = std::count_if(record.chunksProgress.begin(), record.chunksProgress.end(),
                                  [](const auto& entry) { return entry.second.base != Case::finished; });
    for (std::int64_t number = 2; number < record.numberOfChunks && underWay < limit; ++number) {
        if (record.chunksProgress.count(number))
            continue;
        record.chunksProgress[number] = ChunkedUploadPolicy::ChunkProgress{};
        commands.push_back(prepare(id, number, record));
        ++underWay;
    }
    if (record.numberOfChunks > 1 && !record.chunksProgress.count(record.numberOfChunks) && othersFinished(record)) {
        record.chunksProgress[record.numberOfChunks] = ChunkedUploadPolicy::ChunkProgress{};
        commands.push_back(prepare(id, record.numberOfChunks, record));
    }
}

std::int64_t chunkBytes(const ChunkedUploadPolicy::Metadata& record, std::int64_t chunkSize, std::int64_t number)
{
    return std::clamp<std::int64_t>(record.attributes.fileSize - (number - 1) * chunkSize, 0, chunkSize);
}

}  // namespace

Expected<std::vector<cqrs::CommandPtr>> ChunkedUploadPolicy::run(const cqrs::EventPtr& event)
{
    if (auto e = event->as<ChunkedUploadStartedEvent>()) {
        Metadata record{e->numberOfChunks, e->attributes, e->versionPath, e->cloudPath, e->entryId, e->attempt, {}, std::nullopt};
        auto& stored = m_uploadMetadata[e->id] = std::move(record);
        if (!e->resumedSession || !e->chunkSize) {
            // Chunk 1 goes alone: its answer opens the session that the other chunks are sent in.
            stored.chunksProgress[1] = ChunkProgress{};
            return List{prepare(e->id, 1, stored)};
        }
        stored.uploadId = e->resumedSession->uploadId;
        // Resuming a stored session: its finished chunks count as sent, and the first unfinished chunk
        // goes alone, to learn whether the service still knows the session, before the others follow.
        for (auto number : e->resumedSession->finishedChunks) {
            if (number < 1 || number >= stored.numberOfChunks)
                continue;
            auto bytes = chunkBytes(stored, *e->chunkSize, number);
            stored.chunksProgress[number] = ChunkProgress{Case::finished, bytes, bytes};
        }
        std::int64_t probe = 1;
        while (probe < stored.numberOfChunks && stored.chunksProgress.count(probe))
            ++probe;
        stored.chunksProgress[probe] = ChunkProgress{};
        return List{prepare(e->id, probe, stored)};
    }
    if (auto e = event->as<ChunkedUploadSessionExpiredEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end() || found->second.attempt != e->attempt)
            return List{};
        // The service dropped the session: what it had is lost, so the attempt starts over at chunk 1.
        auto& record = found->second;
        List commands;
        for (const auto& [number, progress] : record.chunksProgress) {
            if (progress.base == Case::finished)
                continue;
            commands.push_back(abortChunk(e->id, number));
            commands.push_back(removeChunk(e->id, record.versionPath, number));
        }
        record.chunksProgress.clear();
        record.uploadId.reset();
        record.chunksProgress[1] = ChunkProgress{};
        commands.push_back(prepare(e->id, 1, record));
        return commands;
    }
    if (auto e = event->as<ChunkedUploadSessionEstablishedEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found != m_uploadMetadata.end() && found->second.attempt != e->attempt)
            return List{};
        if (found == m_uploadMetadata.end())
            return makeUnexpected(missingMetadata());
        auto& record = found->second;
        auto first = record.chunksProgress.find(1);
        if (first == record.chunksProgress.end() || first->second.base != Case::uploading)
            return makeUnexpected(missingMetadata());
        first->second = ChunkProgress{Case::finished, first->second.bytesToSend, first->second.bytesToSend};
        record.uploadId = e->uploadId;
        List commands;
        fillWindow(e->id, record, m_limit, commands);
        commands.push_back(removeChunk(e->id, record.versionPath, 1));
        return commands;
    }
    if (auto e = event->as<UploadingChunkProgressChangedEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end() || found->second.attempt != e->attempt)
            return List{};
        auto& record = found->second;
        record.chunksProgress[e->chunk.number] = ChunkProgress{Case::uploading, e->bytesSent, e->bytesToSend};
        std::int64_t sum = 0;
        for (const auto& [number, progress] : record.chunksProgress)
            if (progress.base != Case::started)
                sum += progress.bytesSent;
        ReportUploadProgressCommand c;
        c.id = e->id, c.cloudPath = record.cloudPath, c.bytesToSend = record.attributes.fileSize, c.bytesSent = sum;
        c.attempt = record.attempt;
        return List{command(std::move(c))};
    }
    if (auto e = event->as<UploadingChunkSucceededEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end() || found->second.attempt != e->attempt)
            return List{};
        auto& record = found->second;
        auto chunk = record.chunksProgress.find(e->chunk.number);
        if (chunk == record.chunksProgress.end() || chunk->second.base != Case::uploading)
            return List{};
        chunk->second = ChunkProgress{Case::finished, chunk->second.bytesToSend, chunk->second.bytesToSend};
        List commands{removeChunk(e->id, record.versionPath, e->chunk.number)};
        fillWindow(e->id, record, m_limit, commands);
        return commands;
    }
    if (auto e = event->as<PreparingChunkSucceededEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end())
            return List{};
        auto& record = found->second;
        auto chunk = e->chunk;
        // Every chunk after the first is sent in the session that chunk 1's answer opened.
        if (chunk.number != 1 && !chunk.uploadId)
            chunk.uploadId = record.uploadId;
        return List{uploadChunk(e->id, record, chunk)};
    }
    if (auto e = event->as<ChunkedUploadFailedEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        auto reason = e->reason.base == ChunkedUploadFailureReason::Case::unableToUploadChunk
                          ? e->reason.uploadFailureReason.value_or(UploadFailureReason::unknownIssue)
                          : UploadFailureReason::unknownIssue;
        if (found == m_uploadMetadata.end()) {
            // The upload failed before its session started (its version file could not be read): release
            // its chunking worker, then report it failed so that its slot is freed.
            if (e->cloudPath && e->versionPath)
                return List{finish(e->id), reportFailed(e->id, *e->cloudPath, *e->versionPath, reason, e->attempt)};
            return List{};
        }
        if (e->attempt && *e->attempt != found->second.attempt)
            return List{};
        auto record = std::move(found->second);
        m_uploadMetadata.erase(found);
        List commands;
        for (const auto& [number, progress] : record.chunksProgress) {
            if (progress.base == Case::finished)
                continue;
            if (progress.base == Case::uploading)
                commands.push_back(abortChunk(e->id, number));
            commands.push_back(removeChunk(e->id, record.versionPath, number));
        }
        // The attempt's chunking worker is released before the failure is reported: the report may start
        // the retry, whose start must reach a worker of its own, not this one that the finish then retires.
        commands.push_back(finish(e->id));
        commands.push_back(reportFailed(e->id, record.cloudPath, record.versionPath, reason, record.attempt));
        return commands;
    }
    if (auto e = event->as<ChunkedUploadSucceededEvent>()) {
        auto reportSucceeded = [&](const auto& record) {
            ReportUploadSuceededCommand c;
            c.id = e->id, c.cloudPath = record.cloudPath, c.versionPath = record.versionPath, c.payload = e->payload;
            c.attempt = record.attempt;
            return command(std::move(c));
        };
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end()) {
            // The last chunk of a new file its removal stopped, answered once the service had it whole:
            // reported, so that the item it made is deleted as a removed file's late answer's is.
            auto removed = m_abortedAtRemoval.find(e->id);
            if (removed == m_abortedAtRemoval.end() || removed->second.attempt != e->attempt)
                return List{};
            auto record = std::move(removed->second);
            m_abortedAtRemoval.erase(removed);
            return List{reportSucceeded(record)};
        }
        if (found->second.attempt != e->attempt)
            return List{};
        auto record = std::move(found->second);
        m_uploadMetadata.erase(found);
        return List{reportSucceeded(record), removeChunk(e->id, record.versionPath, record.numberOfChunks), finish(e->id)};
    }
    if (auto e = event->as<UploadAbortedEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end())
            return List{};
        auto record = std::move(found->second);
        m_uploadMetadata.erase(found);
        // A new file's removal lets the chunks the service has whole answer: the last one's answer names
        // the entry the removal deletes.
        const bool removal = e->removal.value_or(false);
        List commands;
        for (const auto& [number, progress] : record.chunksProgress) {
            if (progress.base == Case::finished)
                continue;
            commands.push_back(abortChunk(e->id, number, removal));
            commands.push_back(removeChunk(e->id, record.versionPath, number));
        }
        commands.push_back(finish(e->id));
        if (removal) {
            m_abortedAtRemovalOrder.push_back(e->id);
            m_abortedAtRemoval.insert_or_assign(e->id, std::move(record));
            if (m_abortedAtRemovalOrder.size() > kAbortedAtRemovalKept) {
                m_abortedAtRemoval.erase(m_abortedAtRemovalOrder.front());
                m_abortedAtRemovalOrder.pop_front();
            }
        }
        return commands;
    }
    return makeUnexpected(unhandledEventError(*event));
}

}  // namespace upload
