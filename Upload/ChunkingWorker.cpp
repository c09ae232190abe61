// Chunk files of a chunked upload.
#include "Upload/ChunkingWorker.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "Upload/UploadCommands.h"
#include "Upload/UploadPolicies.h"

namespace upload {
namespace {

Error fileError(const std::string& what, int code)
{
    return Error::make(kChunkingErrorDomain, code, what + ": " + std::strerror(code));
}

}  // namespace

void ChunkingWorker::handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion)
{
    if (auto start = command->as<StartChunkedUploadCommand>()) {
        auto reportFailure = [&](Error error) {
            ReportChunksMetadataPreparationFailureCommand c;
            c.id = start->id, c.error = std::move(error), c.cloudPath = start->cloudPath, c.versionPath = start->versionPath;
            c.attempt = start->attempt;
            (void)publisher(upload::command(std::move(c)));
        };
        std::ifstream file(start->versionPath, std::ios::binary);
        if (!file) {
            reportFailure(fileError("cannot open the version file", errno ? errno : ENOENT));
            return;
        }
        m_fileHandle.emplace(std::move(file));
        std::optional<ChunkedUploadSession> session;
        if (m_sessionLookup)
            session = m_sessionLookup(start->id);
        // A session fits only when it cut this file into as many chunks as it says; the chunks of another
        // cut would not join up.
        if (session && (session->uploadId.empty() || session->chunkSize <= 0 ||
                        numberOfChunks(start->attributes.fileSize, session->chunkSize) != session->numberOfChunks ||
                        session->numberOfChunks < 2))
            session.reset();
        if (session)
            m_chunkSize = session->chunkSize;
        ReportChunksMetadataCommand c;
        c.id = start->id, c.cloudPath = start->cloudPath, c.versionPath = start->versionPath, c.entryId = start->entryId;
        c.attributes = start->attributes, c.numberOfChunks = numberOfChunks(start->attributes.fileSize, m_chunkSize);
        c.attempt = start->attempt, c.chunkSize = m_chunkSize, c.resumedSession = session;
        if (auto reported = publisher(upload::command(std::move(c))); !reported)
            reportFailure(reported.error());
        return;
    }
    if (auto prepare = command->as<PrepareChunkCommand>()) {
        if (!m_fileHandle) {
            completion(makeUnexpected(unhandledCommandError(*command)));
            return;
        }
        auto path = chunkPath(prepare->versionPath, prepare->number);
        std::vector<char> bytes(static_cast<std::size_t>(std::max<std::int64_t>(m_chunkSize, 0)));
        m_fileHandle->clear();
        m_fileHandle->seekg(static_cast<std::streamoff>((prepare->number - 1) * m_chunkSize));
        m_fileHandle->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(m_fileHandle->gcount()));
        std::ofstream chunk(path, std::ios::binary | std::ios::trunc);
        chunk.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        chunk.close();
        if (!chunk) {
            ReportChunkPreparationFailureCommand c;
            c.id = prepare->id, c.number = prepare->number, c.error = fileError("cannot write the chunk file", errno ? errno : EIO);
            (void)publisher(upload::command(std::move(c)));
            return;
        }
        ReportChunkPreparedCommand c;
        c.id = prepare->id, c.number = prepare->number;
        c.checksum = m_checksumCalculator->checksumForFile(path).value_or(std::string());
        c.chunkPath = path;
        (void)publisher(upload::command(std::move(c)));
        return;
    }
    if (auto remove = command->as<RemoveChunkCommand>()) {
        (void)m_fileManager->removeItem(chunkPath(remove->versionPath, remove->number));
        return;
    }
    if (command->as<FinishChunkedUploadCommand>()) {
        m_fileHandle.reset();
        completion({});
        return;
    }
    completion(makeUnexpected(unhandledCommandError(*command)));
}

}  // namespace upload
