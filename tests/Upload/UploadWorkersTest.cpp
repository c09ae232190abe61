// The chunk upload worker in a worker pool, as the gateway registers it, with an uploader whose requests
// end only when the test ends them: a cancelled request may still be ending when its chunk is sent again.
#include <mutex>

#include <gtest/gtest.h>

#include "CQRS/CommandDispatcher.h"
#include "CQRS/CommandHandlerMiddleware.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/WorkerPool.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadWorkers.h"

namespace upload {
namespace {

// Keeps every chunk request open until the test answers or ends it; a cancel only marks the request, as
// a transfer that takes a while to stop. Thread-safe.
class OpenRequestsUploader final : public Uploader {
public:
    struct Request {
        std::int64_t number = 0;
        bool cancelled = false;
        bool awaitingAnswer = false;  // cancelled as a request let answer
        Success success;
        Failure failure;
    };

    UploadTaskPtr upload(const ChunkDTO& chunk, const std::optional<std::string>&, const std::string&,
                         const std::optional<std::string>&, std::optional<std::int64_t>, Progress, Success success,
                         Failure failure) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(Request{chunk.number, false, false, std::move(success), std::move(failure)});
        return std::make_shared<Task>(this, m_requests.size() - 1);
    }
    UploadTaskPtr upload(const FileDTO&, const std::string&, Progress, Success, Failure failure) override
    {
        failure(Error::make("test.Uploader", 1, "no whole files here"), std::nullopt);
        return nullptr;
    }

    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }
    bool cancelled(std::size_t index)
    {
        std::lock_guard lock(m_mutex);
        return m_requests.at(index).cancelled;
    }
    bool awaitingAnswer(std::size_t index)
    {
        std::lock_guard lock(m_mutex);
        return m_requests.at(index).awaitingAnswer;
    }
    // Ends the request as a cancelled transfer ends.
    void endCancelled(std::size_t index)
    {
        Failure failure;
        {
            std::lock_guard lock(m_mutex);
            failure = m_requests.at(index).failure;
        }
        failure(Error::make("test.URLSession", kCancelledRequestErrorCode, "cancelled"), std::nullopt);
    }
    void answer(std::size_t index)
    {
        Success success;
        {
            std::lock_guard lock(m_mutex);
            success = m_requests.at(index).success;
        }
        success(nlohmann::json::object(), HttpResponse{200, {}});
    }

private:
    class Task final : public UploadTask {
    public:
        Task(OpenRequestsUploader* owner, std::size_t index) : m_owner(owner), m_index(index) {}
        void cancel() override
        {
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_requests.at(m_index).cancelled = true;
        }
        void cancelAwaitingAnswer() override
        {
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_requests.at(m_index).awaitingAnswer = true;
        }

    private:
        OpenRequestsUploader* m_owner;  // outlives its tasks in these tests
        std::size_t m_index;
    };

    std::mutex m_mutex;
    std::vector<Request> m_requests;
};

// Records the reports the workers publish (the bus has no handler for them).
class ReportRecorder final : public cqrs::CommandHandlerMiddleware {
public:
    Status handle(const cqrs::CommandPtr& command, const Next&) override
    {
        std::lock_guard lock(m_mutex);
        if (auto report = command->as<ReportChunkUploadSucceededCommand>())
            m_succeeded.push_back(report->attempt);
        else
            ++m_others;
        return {};
    }
    // The attempts of the chunk successes reported, in order.
    std::vector<std::int64_t> succeeded()
    {
        std::lock_guard lock(m_mutex);
        return m_succeeded;
    }
    int others()
    {
        std::lock_guard lock(m_mutex);
        return m_others;
    }

private:
    std::mutex m_mutex;
    std::vector<std::int64_t> m_succeeded;
    int m_others = 0;
};

cqrs::CommandPtr send(std::int64_t number, std::int64_t attempt)
{
    UploadChunkCommand c;
    c.uploadId = "U", c.cloudPath = "/Docs/big.bin", c.chunk = UploadChunk{"/v_" + std::to_string(number), number, std::nullopt, false, "c"};
    c.attempt = attempt;
    return command(std::move(c));
}

cqrs::CommandPtr abortChunk(std::int64_t number, bool removal = false)
{
    AbortChunkedUploadCommand c;
    c.uploadId = "U", c.number = number, c.removal = removal;
    return command(std::move(c));
}

// The abort of a new file's removal lets a chunk request the service may have whole answer (the last
// chunk's answer names the entry the removal deletes), and that late answer is still reported; every
// other abort cancels plainly.
TEST(ChunkedUploadWorker, TheAbortOfARemovalAwaitsTheAnswerAndReportsIt)
{
    for (const bool removal : {true, false}) {
        SCOPED_TRACE(removal ? "a removal" : "another abort");
        auto uploader = std::make_shared<OpenRequestsUploader>();
        auto recorder = std::make_shared<ReportRecorder>();
        auto dispatcher = std::make_shared<cqrs::CommandDispatcher>(std::make_shared<cqrs::LocalCommandBus>(),
                                                                    cqrs::CommandHandlerMiddlewareList{recorder});
        auto pool = cqrs::WorkerPool::create([uploader](const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            if (!command->as<UploadChunkCommand>())
                return nullptr;
            return std::make_shared<ChunkedUploadWorker>(uploader);
        });
        pool->handle(send(1, 1), dispatcher);
        pool->handle(abortChunk(1, removal), dispatcher);
        ASSERT_EQ(uploader->count(), 1u);
        EXPECT_EQ(uploader->awaitingAnswer(0), removal);
        EXPECT_EQ(uploader->cancelled(0), !removal);
        if (removal) {
            uploader->answer(0);
            EXPECT_EQ(recorder->succeeded(), (std::vector<std::int64_t>{1}));
        } else {
            uploader->endCancelled(0);
            EXPECT_TRUE(recorder->succeeded().empty());
        }
        pool->syncQueue()->sync([] {});
        EXPECT_TRUE(pool->workers().empty());
    }
}

// A chunk is aborted and sent again while the aborted request is still ending: by the next attempt (after
// a failed one) or by the same attempt (its session expired and it started over). The new send is not
// cancelled, the late end of the aborted request leaves it abortable, and a send answered reports.
TEST(ChunkedUploadWorker, AChunkSentAgainWhileItsAbortedRequestEndsIsSentAndStaysAbortable)
{
    struct Case {
        const char* name;
        std::int64_t attempt;  // of the second send
    };
    for (const auto& c : {Case{"the next attempt", 2}, Case{"the same attempt after its session expired", 1}}) {
        SCOPED_TRACE(c.name);
        auto uploader = std::make_shared<OpenRequestsUploader>();
        auto recorder = std::make_shared<ReportRecorder>();
        auto dispatcher = std::make_shared<cqrs::CommandDispatcher>(std::make_shared<cqrs::LocalCommandBus>(),
                                                                    cqrs::CommandHandlerMiddlewareList{recorder});
        auto pool = cqrs::WorkerPool::create([uploader](const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            if (!command->as<UploadChunkCommand>())
                return nullptr;
            return std::make_shared<ChunkedUploadWorker>(uploader);
        });
        auto drainPool = [&] { pool->syncQueue()->sync([] {}); };

        pool->handle(send(2, 1), dispatcher);
        pool->handle(abortChunk(2), dispatcher);
        ASSERT_EQ(uploader->count(), 1u);
        EXPECT_TRUE(uploader->cancelled(0)) << "the abort stops the request it was meant for";

        pool->handle(send(2, c.attempt), dispatcher);
        ASSERT_EQ(uploader->count(), 2u);
        EXPECT_FALSE(uploader->cancelled(1)) << "the new send was cancelled by the earlier abort";
        uploader->endCancelled(0);
        drainPool();
        EXPECT_EQ(pool->workers().size(), 1u) << "the aborted request's end retired the new send's worker";

        pool->handle(abortChunk(2), dispatcher);
        EXPECT_TRUE(uploader->cancelled(1)) << "the new send is out of reach of its abort";
        uploader->endCancelled(1);

        // Sent once more and answered, the chunk reports; the cancelled requests reported nothing.
        pool->handle(send(2, c.attempt), dispatcher);
        ASSERT_EQ(uploader->count(), 3u);
        EXPECT_FALSE(uploader->cancelled(2));
        uploader->answer(2);
        EXPECT_EQ(recorder->succeeded(), (std::vector<std::int64_t>{c.attempt}));
        EXPECT_EQ(recorder->others(), 0);
        drainPool();
        EXPECT_TRUE(pool->workers().empty());
    }
}

// Keeps one whole-file request open and records how it was cancelled. Thread-safe.
class WholeFileUploader final : public Uploader {
public:
    UploadTaskPtr upload(const ChunkDTO&, const std::optional<std::string>&, const std::string&,
                         const std::optional<std::string>&, std::optional<std::int64_t>, Progress, Success,
                         Failure failure) override
    {
        failure(Error::make("test.Uploader", 1, "no chunks here"), std::nullopt);
        return nullptr;
    }
    UploadTaskPtr upload(const FileDTO&, const std::string&, Progress, Success success, Failure) override
    {
        std::lock_guard lock(m_mutex);
        m_success = std::move(success);
        return std::make_shared<Task>(this);
    }
    std::string cancels()
    {
        std::lock_guard lock(m_mutex);
        return m_cancels;
    }
    void answer(const std::string& entryId)
    {
        Success success;
        {
            std::lock_guard lock(m_mutex);
            success = m_success;
        }
        success(nlohmann::json{{"entry_id", entryId}}, HttpResponse{201, {}});
    }

private:
    class Task final : public UploadTask {
    public:
        explicit Task(WholeFileUploader* owner) : m_owner(owner) {}
        void cancel() override { note("cancel"); }
        void cancelAwaitingAnswer() override { note("cancelAwaitingAnswer"); }

    private:
        void note(const std::string& how)
        {
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_cancels += (m_owner->m_cancels.empty() ? "" : " ") + how;
        }
        WholeFileUploader* m_owner;  // outlives its task in these tests
    };

    std::mutex m_mutex;
    Success m_success;
    std::string m_cancels;
};

// Records the whole-file successes the worker reports.
class SuccessRecorder final : public cqrs::CommandHandlerMiddleware {
public:
    Status handle(const cqrs::CommandPtr& command, const Next&) override
    {
        std::lock_guard lock(m_mutex);
        if (auto report = command->as<ReportRegularUploadSuceededCommand>())
            m_entries.push_back(report->responseJSON.value("entry_id", std::string()));
        return {};
    }
    std::vector<std::string> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The abort of a new file's removal lets the request the service may have whole answer (its answer names
// the entry the removal deletes), and that late answer is still reported; every other abort cancels
// plainly.
TEST(UploadWorker, TheAbortOfARemovalAwaitsTheAnswerAndReportsIt)
{
    struct Case {
        const char* name;
        bool removal;
        const char* cancels;
    };
    for (const auto& c : {Case{"a removal", true, "cancelAwaitingAnswer"}, Case{"another abort", false, "cancel"}}) {
        SCOPED_TRACE(c.name);
        auto uploader = std::make_shared<WholeFileUploader>();
        auto recorder = std::make_shared<SuccessRecorder>();
        auto dispatcher = std::make_shared<cqrs::CommandDispatcher>(std::make_shared<cqrs::LocalCommandBus>(),
                                                                    cqrs::CommandHandlerMiddlewareList{recorder});
        auto pool = cqrs::WorkerPool::create([uploader](const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            if (!command->as<StartRegularUploadCommand>())
                return nullptr;
            return std::make_shared<UploadWorker>(uploader);
        });
        StartRegularUploadCommand start;
        start.id = "U", start.cloudPath = "/Docs/new.txt", start.versionPath = "/v/U", start.attributes.fileSize = 4;
        pool->handle(command(std::move(start)), dispatcher);
        AbortRegularUploadCommand abort;
        abort.id = "U", abort.removal = c.removal;
        pool->handle(command(std::move(abort)), dispatcher);
        EXPECT_EQ(uploader->cancels(), c.cancels);
        uploader->answer("made-late");
        EXPECT_EQ(recorder->entries(), (std::vector<std::string>{"made-late"}));
        pool->syncQueue()->sync([] {});
        EXPECT_TRUE(pool->workers().empty());
    }
}

}  // namespace
}  // namespace upload
