/*
 * Marks download actions as intervals and download events as single points in two signpost logs,
 * one for whole downloads and one for chunk work. startAction opens an interval and returns a
 * marker that closes it; report writes a point at once. The kind alone decides both the log and
 * the signpost's name.
 */
#include "FileSystem/Diagnostics/Profiling/InstrumentsBasedDownloadProfiler.h"

using ActionKind = download::DownloadAction::Kind;
using EventKind = download::DownloadEvent::Kind;

std::shared_ptr<InstrumentsBasedDownloadProfiler> InstrumentsBasedDownloadProfiler::create(std::shared_ptr<TraceMarkerFile> marker)
{
    // Both logs write to the same trace marker and differ only in category.
    return std::make_shared<InstrumentsBasedDownloadProfiler>(std::make_shared<SignpostLog>(kDownloadCategory, marker),
                                                              std::make_shared<SignpostLog>(kChunkDownloadCategory, marker));
}

InstrumentsBasedDownloadProfiler::InstrumentsBasedDownloadProfiler(std::shared_ptr<SignpostLog> downloadLog,
                                                                   std::shared_ptr<SignpostLog> chunkDownloadLog)
    : m_downloadLog(std::move(downloadLog)), m_chunkDownloadLog(std::move(chunkDownloadLog))
{
}

const char* InstrumentsBasedDownloadProfiler::signpostName(ActionKind kind)
{
    switch (kind) {
    case ActionKind::prepare: return "Prepare download";
    case ActionKind::finalize: return "Finalize download";
    case ActionKind::store: return "Store downloading chunk";
    case ActionKind::read: return "Read downloading file";
    case ActionKind::readChunkCache: return "Read chunk cache";
    case ActionKind::detectMissingChunks: return "Detect missing chunks";
    case ActionKind::downloadMissingChunks: return "Download missing chunks";
    case ActionKind::downloadChunk: return "Download chunk";
    case ActionKind::storeDownloadedChunks: return "Store downloaded chunks";
    case ActionKind::mergeChunks: return "Merge chunks";
    }
    // A fallback for values without a case, so that the signpost always has a name.
    return "Download action";
}

std::string InstrumentsBasedDownloadProfiler::signpostMessage(const download::DownloadAction& action)
{
    // A read is described by its range instead of its id: path "/a", offset 4096 and size 512 give
    // "path: /a, offset: 4096, size: 512".
    if (action.kind == ActionKind::read)
        return "path: " + action.path + ", offset: " + std::to_string(action.offset) + ", size: " + std::to_string(action.size);
    return "id: " + action.id + ", path: " + action.path;
}

const char* InstrumentsBasedDownloadProfiler::signpostName(EventKind kind)
{
    switch (kind) {
    case EventKind::downloadFailed: return "Download failed";
    case EventKind::chunkDownloadFailed: return "Chunk download failed";
    case EventKind::downloadStorageHit: return "Download storage hit";
    case EventKind::downloadStorageMiss: return "Download storage miss";
    case EventKind::chunkCacheHit: return "Chunk cache hit";
    case EventKind::chunkCacheMiss: return "Chunk cache miss";
    }
    return "Download event";
}

download::ActionMarker InstrumentsBasedDownloadProfiler::startAction(const download::DownloadAction& action)
{
    // These four kinds go to the download log; the other six, such as mergeChunks, go to the chunk
    // log. A new kind lands in the chunk log unless it is added here.
    bool whole = action.kind == ActionKind::prepare || action.kind == ActionKind::finalize ||
                 action.kind == ActionKind::store || action.kind == ActionKind::read;
    auto log = whole ? m_downloadLog : m_chunkDownloadLog;
    // Returns before any message is built, which keeps a disabled log cheap. The marker still
    // holds a callable function that does nothing.
    if (!log->isEnabled())
        return {[](const download::ActionStatus&) {}};
    auto id = log->makeSignpostID();
    // The returned text is kept because endInterval needs it, together with the id, to close this
    // same interval.
    auto text = log->beginInterval(id, signpostName(action.kind), signpostMessage(action));
    // The marker shares ownership of the log, so an action can end after the profiler is gone. The
    // status isn't used: success and failure close the interval alike.
    return {[log, id, text](const download::ActionStatus&) { log->endInterval(id, text); }};
}

void InstrumentsBasedDownloadProfiler::report(const download::DownloadEvent& event)
{
    // Storage hits and misses concern whole downloads, so they stay in the download log with
    // downloadFailed.
    bool chunk = event.kind == EventKind::chunkDownloadFailed || event.kind == EventKind::chunkCacheHit ||
                 event.kind == EventKind::chunkCacheMiss;
    bool failure = event.kind == EventKind::downloadFailed || event.kind == EventKind::chunkDownloadFailed;
    // Only the two failure kinds carry a message, with "(null)" in place of an absent error; hits
    // and misses pass an empty string.
    auto message = failure ? "Error: " + (event.error ? event.error->message : std::string("(null)")) : std::string();
    (chunk ? m_chunkDownloadLog : m_downloadLog)->event(signpostName(event.kind), message);
}
