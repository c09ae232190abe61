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

cqrs::CommandPtr abortChunk(const std::string& id, std::int64_t number)
{
    AbortChunkedUploadCommand c;
    c.uploadId = id, c.number = number;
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

// Prepares the chunks not asked for yet, in order, while fewer than `limit` are under way. The last chunk
// (it ends the session) is prepared in its turn, while the others are still sent, but held until they
// all were.
void fillWindow(const std::string& id, ChunkedUploadPolicy::Metadata& record, std::int64_t limit, List& commands)
{
    auto underWay = std::count_if(record.chunksProgress.begin(), record.chunksProgress.end(),
                                  [](const auto& entry) { return entry.second.base != Case::finished; });
    bool othersAskedFor = true;
    for (std::int64_t number = 2; number < record.numberOfChunks; ++number) {
        if (record.chunksProgress.count(number))
            continue;
        if (underWay >= limit) {
            othersAskedFor = false;
            break;
        }
        record.chunksProgress[number] = ChunkedUploadPolicy::ChunkProgress{};
        commands.push_back(prepare(id, number, record));
        ++underWay;
    }
    if (!record.chunksProgress.count(record.numberOfChunks) && record.chunksProgress.count(1) && othersAskedFor &&
        (underWay < limit || othersFinished(record))) {
        record.chunksProgress[record.numberOfChunks] = ChunkedUploadPolicy::ChunkProgress{};
        commands.push_back(prepare(id, record.numberOfChunks, record));
    }
    if (record.heldLastChunk && othersFinished(record) && record.uploadId) {
        if (!record.heldLastChunk->uploadId)
            record.heldLastChunk->uploadId = record.uploadId;
        commands.push_back(uploadChunk(id, record, *record.heldLastChunk));
        record.heldLastChunk.reset();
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
        Metadata record{e->numberOfChunks, e->attributes, e->versionPath, e->cloudPath, e->entryId, e->attempt, {}, std::nullopt, {}, std::nullopt};
        auto& stored = m_uploadMetadata[e->id] = std::move(record);
        if (!e->resumedSession || !e->chunkSize) {
            // The window's chunks are copied while chunk 1 is sent and wait for the session that chunk 1's
            // answer opens.
            stored.chunksProgress[1] = ChunkProgress{};
            List commands{prepare(e->id, 1, stored)};
            fillWindow(e->id, stored, m_limit, commands);
            return commands;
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
        record.heldLastChunk.reset();
        record.heldEarlyChunks.clear();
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
        for (auto& [number, chunk] : record.heldEarlyChunks) {
            chunk.uploadId = e->uploadId;
            if (number == record.numberOfChunks && !othersFinished(record))
                record.heldLastChunk = chunk;
            else
                commands.push_back(uploadChunk(e->id, record, chunk));
        }
        record.heldEarlyChunks.clear();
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
        // Prepared before the session existed: it waits for the session, or takes the id it has by now.
        if (chunk.number != 1 && !chunk.uploadId) {
            if (!record.uploadId) {
                record.heldEarlyChunks[chunk.number] = chunk;
                return List{};
            }
            chunk.uploadId = record.uploadId;
        }
        if (chunk.number == record.numberOfChunks && record.numberOfChunks > 1 && !othersFinished(record)) {
            record.heldLastChunk = chunk;
            return List{};
        }
        return List{uploadChunk(e->id, record, chunk)};
    }
    if (auto e = event->as<ChunkedUploadFailedEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        auto reason = e->reason.base == ChunkedUploadFailureReason::Case::unableToUploadChunk
                          ? e->reason.uploadFailureReason.value_or(UploadFailureReason::unknownIssue)
                          : UploadFailureReason::unknownIssue;
        if (found == m_uploadMetadata.end()) {
            // The upload failed before its session started (its version file could not be read): report
            // it failed so that its slot is freed, and release its chunking worker.
            if (e->cloudPath && e->versionPath)
                return List{reportFailed(e->id, *e->cloudPath, *e->versionPath, reason, e->attempt), finish(e->id)};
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
        commands.push_back(reportFailed(e->id, record.cloudPath, record.versionPath, reason, record.attempt));
        commands.push_back(finish(e->id));
        return commands;
    }
    if (auto e = event->as<ChunkedUploadSucceededEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end() || found->second.attempt != e->attempt)
            return List{};
        auto record = std::move(found->second);
        m_uploadMetadata.erase(found);
        ReportUploadSuceededCommand c;
        c.id = e->id, c.cloudPath = record.cloudPath, c.versionPath = record.versionPath, c.payload = e->payload;
        c.attempt = record.attempt;
        return List{command(std::move(c)), removeChunk(e->id, record.versionPath, record.numberOfChunks), finish(e->id)};
    }
    if (auto e = event->as<UploadAbortedEvent>()) {
        auto found = m_uploadMetadata.find(e->id);
        if (found == m_uploadMetadata.end())
            return List{};
        auto record = std::move(found->second);
        m_uploadMetadata.erase(found);
        List commands;
        for (const auto& [number, progress] : record.chunksProgress) {
            if (progress.base == Case::finished)
                continue;
            commands.push_back(abortChunk(e->id, number));
            commands.push_back(removeChunk(e->id, record.versionPath, number));
        }
        commands.push_back(finish(e->id));
        return commands;
    }
    return makeUnexpected(unhandledEventError(*event));
}

}  // namespace upload
