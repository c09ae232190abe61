// Resuming a chunked upload from the session stored with its prepared upload: the stored form, the
// projector that keeps it, the chunking worker that finds it, the aggregate and the saga that skip the
// finished chunks, and the start over when the service no longer knows the session.
#include <gtest/gtest.h>

#include "Upload/ChunkedUploadPolicy.h"
#include "Upload/ChunkingWorker.h"
#include "Upload/UploadAggregates.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadFailureDetection.h"
#include "Upload/UploadProjectors.h"
#include "UploadTestSupport.h"

namespace upload {
namespace {

using namespace upload::test;
using Commands = std::vector<cqrs::CommandPtr>;
using Lines = std::vector<std::string>;

Lines describe(const Expected<Commands>& commands)
{
    EXPECT_TRUE(commands);
    Lines lines;
    for (const auto& c : commands ? *commands : Commands{}) {
        std::string line(c->kindName());
        if (auto prepare = c->as<PrepareChunkCommand>())
            line += "#" + std::to_string(prepare->number);
        if (auto remove = c->as<RemoveChunkCommand>())
            line += "#" + std::to_string(remove->number);
        if (auto upload = c->as<UploadChunkCommand>())
            line += "#" + std::to_string(upload->chunk.number);
        if (auto abort = c->as<AbortChunkedUploadCommand>())
            line += "#" + std::to_string(abort->number);
        lines.push_back(line);
    }
    return lines;
}

PreparedUpload row()
{
    return PreparedUpload{"U", "/a.bin", "/cache/U/a.bin", FileAttributes{dateFromSecondsSince1970(5), 100, kFileTypeRegular},
                          std::nullopt, std::nullopt, PreparedUploadStatus::ready};
}

TEST(ChunkedUploadResume, StoredFormKeepsTheSessionAndLeavesItOutWhenNone)
{
    auto plain = row();
    auto json = nlohmann::json(plain);
    EXPECT_FALSE(json.contains("chunkedSession"));
    EXPECT_EQ(json.get<PreparedUpload>(), plain);
    auto resumable = plain;
    resumable.chunkedSession = ChunkedUploadSession{"S-1", 10, 10, {1, 2, 4}};
    json = resumable;
    EXPECT_EQ(json["chunkedSession"],
              (nlohmann::json{{"uploadId", "S-1"}, {"chunkSize", 10}, {"numberOfChunks", 10}, {"finishedChunks", {1, 2, 4}}}));
    EXPECT_EQ(json.get<PreparedUpload>(), resumable);
    EXPECT_EQ(resumable.with(PreparedUploadStatus::failed).chunkedSession, resumable.chunkedSession);
}

TEST(ChunkedUploadResume, ProjectorStoresTheSessionAndItsFinishedChunks)
{
    PreparedUploadsProjector projector;
    auto project = [&](const PreparedUpload& current, cqrs::EventPtr e) {
        auto projection = projector.project(e, current);
        EXPECT_TRUE(projection);
        return *projection;
    };
    auto updated = [&](const PreparedUpload& current, cqrs::EventPtr e) {
        auto projection = project(current, std::move(e));
        EXPECT_EQ(projection.kind, cqrs::Projection<PreparedUpload>::Kind::update);
        return projection.entity.value_or(current);
    };
    ChunkedUploadSessionEstablishedEvent established;
    established.id = "U", established.uploadId = "S", established.chunkSize = 10, established.numberOfChunks = 10;
    auto stored = updated(row(), event(established));
    ASSERT_TRUE(stored.chunkedSession);
    EXPECT_EQ(*stored.chunkedSession, (ChunkedUploadSession{"S", 10, 10, {1}}));
    auto succeeded = [](std::int64_t number, std::optional<std::string> session) {
        UploadingChunkSucceededEvent e;
        e.id = "U", e.chunk = UploadChunk{"/c", number, std::move(session), false, "x"};
        return event(std::move(e));
    };
    stored = updated(stored, succeeded(4, "S"));
    stored = updated(stored, succeeded(2, "S"));
    EXPECT_EQ(stored.chunkedSession->finishedChunks, (std::vector<std::int64_t>{1, 2, 4}));
    // A repeated chunk, or one of another session, changes nothing.
    EXPECT_EQ(project(stored, succeeded(2, "S")).kind, cqrs::Projection<PreparedUpload>::Kind::noop);
    EXPECT_EQ(project(stored, succeeded(3, "old")).kind, cqrs::Projection<PreparedUpload>::Kind::noop);
    // A failed attempt, an expired session and a move drop it; the status changes keep it.
    EXPECT_EQ(updated(stored, event(UploadValidatedEvent{})).chunkedSession, stored.chunkedSession);
    ChunkedUploadFailedEvent failedEvent;
    failedEvent.id = "U";
    EXPECT_FALSE(updated(stored, event(failedEvent)).chunkedSession);
    ChunkedUploadSessionExpiredEvent expired;
    expired.id = "U";
    EXPECT_FALSE(updated(stored, event(expired)).chunkedSession);
    UploadVersionMovedEvent moved;
    moved.id = "U", moved.sourcePath = "/a.bin", moved.targetPath = "/b.bin";
    EXPECT_FALSE(updated(stored, event(moved)).chunkedSession);
}

TEST(ChunkedUploadResume, ChunkingWorkerResumesAFittingSessionOnTheFirstAttemptWithItsChunkSize)
{
    TemporaryFolder folder;
    auto version = folder.path() / "U" / "a.bin";
    std::string contents = "0123456789abcdefghijKLMNOPQRSTuvw";  // 33 bytes
    writeFile(version, contents);
    struct Case {
        std::optional<ChunkedUploadSession> stored;
        std::int64_t attempt;
        bool resumed;
        std::int64_t numberOfChunks;
    };
    Case cases[] = {
        {std::nullopt, 1, false, 5},                                   // the configured 8-byte chunks
        {ChunkedUploadSession{"S", 10, 4, {1, 3}}, 1, true, 4},        // the stored 10-byte chunks
        {ChunkedUploadSession{"S", 10, 5, {1}}, 1, false, 5},          // another cut of the file
        {ChunkedUploadSession{"", 10, 4, {1}}, 1, false, 5},           // no session id
        // A retry after a failed attempt whose session is still stored (its drop not yet projected).
        {ChunkedUploadSession{"S", 10, 4, {1, 3}}, 2, false, 5},
    };
    for (const auto& c : cases) {
        ChunkingWorker worker(8, std::make_shared<DigestChecksumCalculator>(), std::make_shared<RealFileManager>(),
                              [&](const std::string& id) { return id == "U" ? c.stored : std::nullopt; });
        std::vector<cqrs::CommandPtr> published;
        auto publisher = [&](const cqrs::CommandPtr& p) -> Status {
            published.push_back(p);
            return {};
        };
        StartChunkedUploadCommand start;
        start.id = "U", start.versionPath = version.string(), start.attributes = FileAttributes{{}, 33, kFileTypeRegular};
        start.attempt = c.attempt;
        worker.handle(command(start), publisher, [](cqrs::WorkerResult) {});
        ASSERT_EQ(published.size(), 1u);
        auto metadata = published[0]->as<ReportChunksMetadataCommand>();
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->resumedSession.has_value(), c.resumed);
        EXPECT_EQ(metadata->numberOfChunks, c.numberOfChunks);
        // Chunks are read at their own offsets, in any order.
        for (std::int64_t number : {c.numberOfChunks, std::int64_t{2}}) {
            PrepareChunkCommand prepare;
            prepare.id = "U", prepare.number = number, prepare.versionPath = version.string();
            worker.handle(command(prepare), publisher, [](cqrs::WorkerResult) {});
            auto size = *metadata->chunkSize;
            EXPECT_EQ(readFile(ChunkingWorker::chunkPath(version.string(), number)),
                      contents.substr(static_cast<std::size_t>((number - 1) * size), static_cast<std::size_t>(size)));
        }
    }
}

TEST(ChunkedUploadResume, PolicySkipsFinishedChunksProbesOneAndStartsOverWhenTheSessionExpired)
{
    ChunkedUploadPolicy policy;
    ChunkedUploadStartedEvent started;
    started.id = "U", started.numberOfChunks = 9, started.versionPath = "/v", started.cloudPath = "/a";
    started.attributes = FileAttributes{{}, 85, kFileTypeRegular}, started.chunkSize = 10;
    started.resumedSession = ChunkedUploadSession{"S", 10, 9, {1, 2, 3, 5, 7}};
    EXPECT_EQ(describe(policy.run(event(started))), (Lines{"PrepareChunkCommand#4"}));
    const auto& record = policy.uploadMetadata().at("U");
    EXPECT_EQ(record.chunksProgress.at(5).bytesSent, 10);

    auto chunkEvent = [](auto e, std::int64_t number) {
        e.id = "U", e.chunk = UploadChunk{"/v_" + std::to_string(number), number, std::string("S"), number == 9, "c"};
        return e;
    };
    auto progress = chunkEvent(UploadingChunkProgressChangedEvent{}, 4);
    progress.bytesToSend = 10, progress.bytesSent = 10;
    auto reported = policy.run(event(progress));
    ASSERT_TRUE(reported);
    EXPECT_EQ((*reported)[0]->as<ReportUploadProgressCommand>()->bytesSent, 60);  // five stored chunks and this one
    // The probe went through: the remaining middle chunks follow, and the last one once they are done.
    EXPECT_EQ(describe(policy.run(event(chunkEvent(UploadingChunkSucceededEvent{}, 4)))),
              (Lines{"RemoveChunkCommand#4", "PrepareChunkCommand#6", "PrepareChunkCommand#8"}));
    for (std::int64_t number : {6, 8}) {
        auto p = chunkEvent(UploadingChunkProgressChangedEvent{}, number);
        p.bytesToSend = 10, p.bytesSent = 10;
        (void)policy.run(event(p));
    }
    EXPECT_EQ(describe(policy.run(event(chunkEvent(UploadingChunkSucceededEvent{}, 6)))), (Lines{"RemoveChunkCommand#6"}));
    EXPECT_EQ(describe(policy.run(event(chunkEvent(UploadingChunkSucceededEvent{}, 8)))),
              (Lines{"RemoveChunkCommand#8", "PrepareChunkCommand#9"}));
    EXPECT_EQ(describe(policy.run(event(chunkEvent(PreparingChunkSucceededEvent{}, 9)))), (Lines{"UploadChunkCommand#9"}));

    // Resumed where only the last chunk is left: it goes at once.
    ChunkedUploadPolicy lastOnly;
    started.resumedSession = ChunkedUploadSession{"S", 10, 9, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(describe(lastOnly.run(event(started))), (Lines{"PrepareChunkCommand#9"}));

    // The service forgot the session: what was under way is aborted, and chunk 1 opens a new one.
    ChunkedUploadPolicy expiring;
    started.resumedSession = ChunkedUploadSession{"S", 10, 9, {1, 2}};
    EXPECT_EQ(describe(expiring.run(event(started))), (Lines{"PrepareChunkCommand#3"}));
    ChunkedUploadSessionExpiredEvent expired;
    expired.id = "U", expired.uploadId = "S", expired.attempt = 2;
    EXPECT_EQ(describe(expiring.run(event(expired))), Lines{});  // another attempt
    expired.attempt = 1;
    EXPECT_EQ(describe(expiring.run(event(expired))),
              (Lines{"AbortChunkedUploadCommand#3", "RemoveChunkCommand#3", "PrepareChunkCommand#1"}));
    EXPECT_EQ(expiring.uploadMetadata().at("U").chunksProgress.size(), 1u);
}

TEST(ChunkedUploadResume, AggregateResumesTheStoredSessionAndRestartsWhenItIsUnknown)
{
    auto detector = makeUploadFailureDetectorGroup();
    ChunkedUploadStartedEvent started;
    started.id = "U", started.numberOfChunks = 5, started.chunkSize = 10;
    started.resumedSession = ChunkedUploadSession{"S", 10, 5, {1, 2}};
    auto handle = [&](std::vector<cqrs::EventPtr> history, cqrs::CommandPtr c) {
        ChunkedUploadAggregate aggregate(detector);
        for (const auto& e : history)
            aggregate.apply(e);
        cqrs::EventPtr published;
        EXPECT_TRUE(aggregate.handle(c, [&](const cqrs::EventPtr& e) -> Status {
            published = e;
            return {};
        }));
        return published;
    };
    ReportChunkPreparedCommand prepared;
    prepared.id = "U", prepared.number = 3, prepared.checksum = "c", prepared.chunkPath = "/v_3";
    auto chunk = handle({event(started)}, command(prepared))->as<PreparingChunkSucceededEvent>()->chunk;
    EXPECT_EQ(chunk.number, 3);
    EXPECT_EQ(chunk.uploadId, "S");

    struct Case {
        int status;
        bool viaFailure;
        std::string expectedKind;
    };
    Case cases[] = {
        {404, true, "ChunkedUploadSessionExpiredEvent"},
        {410, false, "ChunkedUploadSessionExpiredEvent"},
        {403, true, "ChunkedUploadFailedEvent"},
        {200, false, "UploadingChunkSucceededEvent"},
    };
    for (const auto& c : cases) {
        UploadChunk sent{"/v_3", 3, std::string("S"), false, "c"};
        HttpResponse response{c.status, {{"X-Orvane-Chunk-Sha512-Checksum", "c"}}};
        cqrs::EventPtr published;
        if (c.viaFailure) {
            ReportChunkUploadFailureCommand failure;
            failure.id = "U", failure.chunk = sent, failure.response = response, failure.error = Error::make("test", c.status, "x");
            published = handle({event(started)}, command(failure));
        } else {
            ReportChunkUploadSucceededCommand answer;
            answer.id = "U", answer.chunk = sent, answer.response = response;
            published = handle({event(started)}, command(answer));
        }
        ASSERT_TRUE(published) << c.status;
        EXPECT_EQ(published->kindName(), c.expectedKind) << c.status;
    }

    // After the expiry a new session is opened by chunk 1; late answers of the old session are dropped,
    // and so are chunks prepared for it.
    ChunkedUploadSessionExpiredEvent expired;
    expired.id = "U", expired.uploadId = "S";
    std::vector<cqrs::EventPtr> afterExpiry{event(started), event(expired)};
    ReportChunkUploadFailureCommand late;
    late.id = "U", late.chunk = UploadChunk{"/v_4", 4, std::string("S"), false, "c"}, late.response = HttpResponse{404, {}};
    EXPECT_FALSE(handle(afterExpiry, command(late)));
    EXPECT_FALSE(handle(afterExpiry, command(prepared)));
    prepared.number = 1;
    auto first = handle(afterExpiry, command(prepared))->as<PreparingChunkSucceededEvent>()->chunk;
    EXPECT_EQ(first.number, 1);
    EXPECT_FALSE(first.uploadId);
    ReportChunkUploadSucceededCommand opened;
    opened.id = "U", opened.chunk = first;
    opened.response = HttpResponse{200, {{"X-Orvane-Chunk-Sha512-Checksum", "c"}, {"X-Orvane-Upload-Id", "T"}}};
    auto opening = handle(afterExpiry, command(opened));
    ASSERT_TRUE(opening);
    auto session = opening->as<ChunkedUploadSessionEstablishedEvent>();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->uploadId, "T");
    EXPECT_EQ(session->chunkSize, 10);
    EXPECT_EQ(session->numberOfChunks, 5);
}

}  // namespace
}  // namespace upload
