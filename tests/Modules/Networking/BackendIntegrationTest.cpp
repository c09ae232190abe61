// The backend against the fake cloud over real HTTP(S) on 127.0.0.1: judging, retries, redirects,
// ranged downloads, uploads, proxies, certificates and logs.
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/support/RecordingLogBackend.h"
#include <httplib.h>

#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/AuthorizationBackendMiddleware.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {
// The bound has to exceed the slowest planned case, the time-out test with three attempts of 300
// ms each. When it runs out in wait(), the whole test process ends, not just the one test.
constexpr auto kWait = 20s;  // bound of every wait for a callback

// What one callback delivered. The helpers fill it by position, so the order data, json, error,
// response must stay. A streamed download that succeeds sets the response alone, so success is
// read from an empty error and not from the presence of data.
struct Outcome {
    std::optional<Bytes> data;
    std::optional<nlohmann::json> json;
    std::optional<BackendError> error;
    ResponsePtr response;
};

// Writes down the hooks in the order they run, so a test can compare the path of a request through
// the middleware chain. One instance serves all backends that makeBackend() builds in a test, so
// its counts add up over their requests.
class RecordingMiddleware : public BackendMiddleware {
public:
    void willPerformRequest(OVRequest& request, ConfiguredBackendService&) override
    {
        std::lock_guard lock(mutex);
        events.push_back("will");
        // Taken once per attempt, as this hook runs again for a retry: a request sent six times
        // leaves six identifiers here.
        taskIdentifiers.push_back(request.taskIdentifier());
    }
    // A null error means the attempt passed judgement. The retry tests expect this hook once per
    // request, after the last attempt; a failure that will be retried shows up as "retry" instead.
    void didPerformRequest(OVRequest&, const BackendError* error, const URLResponse*) override
    {
        std::lock_guard lock(mutex);
        events.push_back(error ? "didFail" : "did");
    }
    void didParseResponse(OVRequest&, const BackendError* error) override
    {
        std::lock_guard lock(mutex);
        events.push_back(error ? "parseFail" : "parse");
    }
    void didPerformRetry(OVRequest&, const Error*, const URLResponse*) override
    {
        std::lock_guard lock(mutex);
        events.push_back("retry");
    }
    // Takes the lock for itself, so a test must not call it while holding the mutex, which is not
    // recursive.
    size_t count(const std::string& event)
    {
        std::lock_guard lock(mutex);
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::int64_t> taskIdentifiers;
};

// A proxy setting that a test can swap between two requests on the same backend. The mutex covers
// a middleware reading it on another thread during set(), and is mutable because proxy() is const.
class FixedProxy : public OVProxyProvider {
public:
    std::optional<NetworkingProxy> proxy() const override
    {
        std::lock_guard lock(mutex);
        return value;
    }
    void set(std::optional<NetworkingProxy> proxy)
    {
        std::lock_guard lock(mutex);
        value = std::move(proxy);
    }
    mutable std::mutex mutex;
    std::optional<NetworkingProxy> value;
};

class FixedToken : public OVTokenProvider {
public:
    explicit FixedToken(std::string token) : m_token(std::move(token)) {}
    // Hands out what HttpHeader::authHeaderWithToken builds from the token, not the bare token.
    std::string authenticationToken() const override { return HttpHeader::authHeaderWithToken(m_token); }
    std::string m_token;
};

// A request with its own time-out and retry policy, for time-out tests.
class ShortRetryRequest : public BaseRetryRequest {
public:
    // The lambda is called on the spot, because the base class needs finished Fields before the
    // constructor body runs. It captures by reference, which holds since the parameters outlive
    // that call.
    ShortRetryRequest(std::string endpoint, std::chrono::milliseconds timeout, const OVRetryPolicyProtocol& policy)
        : BaseRetryRequest("ShortRetryRequest", [&] {
              Fields fields;
              fields.endpoint = std::move(endpoint);
              fields.timeout = timeout;
              return fields;
          }(), policy)
    {
    }
};

// A forward proxy for plain-HTTP requests: records what it received and passes it on.
class ForwardProxy {
public:
    // The handlers are registered and the port is bound before the thread starts, so port is final
    // when the constructor returns. A client that connects before the accept loop runs waits in
    // the socket's backlog.
    ForwardProxy()
    {
        auto forward = [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The lock ends with this block, before the request is passed on, so a slow
                // service does not keep a test from reading the lists. A missing header is
                // recorded as an empty string, which keeps both lists one entry per request.
                std::lock_guard lock(mutex);
                proxyAuthorizations.push_back(request.get_header_value("Proxy-Authorization"));
                targets.push_back(request.target);
            }
            std::string target = request.target;
            size_t authority = target.find("://");
            size_t pathStart = target.find('/', authority == std::string::npos ? 0 : authority + 3);
            httplib::Client client(target.substr(0, pathStart));
            httplib::Headers headers;
            // Host and Content-Length are left for the onward client to set for its own
            // connection. The two proxy headers belong to this hop; copying Proxy-Authorization
            // would make the service see it and break the check that it never arrives there.
            for (const auto& [name, value] : request.headers)
                if (name != "Proxy-Authorization" && name != "Host" && name != "Content-Length" && name != "Proxy-Connection")
                    headers.emplace(name, value);
            // GET and POST are the two methods registered below, so the other branch is a POST.
            auto result = request.method == "GET" ? client.Get(target.substr(pathStart), headers)
                                                  : client.Post(target.substr(pathStart), headers, request.body,
                                                                request.get_header_value("Content-Type"));
            // No answer at all from the service, as opposed to an error status, becomes a 502 of
            // the proxy itself.
            if (!result) {
                response.status = 502;
                return;
            }
            // Status, body and content type go back to the client; other response headers of the
            // service are dropped here.
            response.status = result->status;
            response.set_content(result->body, result->get_header_value("Content-Type"));
        };
        server.Get(".*", forward);
        server.Post(".*", forward);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // The join comes before the members are destroyed, as the handlers use the mutex and the lists
    // through this.
    ~ForwardProxy()
    {
        server.stop();
        thread.join();
    }
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> proxyAuthorizations;
    std::vector<std::string> targets;
};

class BackendIntegration : public testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name make the folder unique, so tests running in parallel do not
        // touch each other's files. Leftovers under the same name are removed first.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-net-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "root/Docs");
        // Written before the cloud starts. Tests that add files to its root later call rescan() so
        // that the service knows them.
        writeFile(m_dir / "root/Docs/a.txt", "hello world");
        auto cloud = fakecloud::FakeCloud::start({m_dir / "root"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // The logger must exist before makeBackend(), which puts it into the logging middleware
        // and hands it to the factory.
        m_logger = std::make_shared<Logger>(Logger::Backends{m_logs});
        m_backend = makeBackend(m_cloud->baseURL());
    }
    // Goes from the user to what is used: the backend first, then the service it talks to, then
    // the pending log lines, and the folder with the service's files last.
    void TearDown() override
    {
        m_backend.reset();
        m_cloud.reset();
        m_logger->flush();
        std::filesystem::remove_all(m_dir);
    }

    static void writeFile(const std::filesystem::path& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    // An empty accepted set means the configuration's default range, 200..499; a filled one
    // replaces it, so {200} turns a 302 into an error. That second form also sends no configured
    // User-Agent. The trusted path names the certificate file to check TLS servers against and
    // stays empty for plain HTTP.
    BackendPtr makeBackend(const std::string& baseURL, std::vector<BackendMiddlewarePtr> extra = {},
                           std::set<int> accepted = {}, std::filesystem::path trusted = {},
                           BackendType type = BackendType::cloud)
    {
        auto configuration = accepted.empty()
                                 ? std::make_shared<BackendConfiguration>(baseURL, HeaderMap{{"User-Agent", "test"}}, type)
                                 : std::make_shared<BackendConfiguration>(baseURL, "", HeaderMap{}, accepted, type,
                                                                          std::vector<AdditionalParams>{}, std::nullopt,
                                                                          std::nullopt);
        // Identification stands first, then logging, then the recorder; the proxy or authorization
        // middleware of a test is appended after them.
        std::vector<BackendMiddlewarePtr> chain{std::make_shared<RequestIdentificationBackendMiddleware>(),
                                                std::make_shared<LoggingBackendMiddleware>(m_logger), m_recorder};
        for (auto& element : extra)
            chain.push_back(element);
        return BackendFactory::backend(configuration, chain, m_logger, trusted);
    }

    // Turns the callback interface into a blocking call. The callbacks hold the local promise by
    // reference, which works because wait() returns only after one of them has run. Exactly one
    // may run: a second set_value would throw.
    Outcome json(const BackendPtr& backend, RequestPtr request)
    {
        std::promise<Outcome> promise;
        backend->jsonMetadata(
            request, [&](nlohmann::json json, ResponsePtr response) { promise.set_value({std::nullopt, json, std::nullopt, response}); },
            [&](BackendError error, ResponsePtr response) { promise.set_value({std::nullopt, std::nullopt, error, response}); });
        return wait(promise);
    }

    // Like json(), for a byte range given as offset and length. The bytes come back in one piece
    // in data.
    Outcome ranged(const BackendPtr& backend, RequestPtr request, std::uint64_t offset, std::uint64_t size)
    {
        std::promise<Outcome> promise;
        backend->download(
            request, offset, size, [&](Bytes data, ResponsePtr response) { promise.set_value({data, std::nullopt, std::nullopt, response}); },
            [&](BackendError error, ResponsePtr response) { promise.set_value({std::nullopt, std::nullopt, error, response}); });
        return wait(promise);
    }

    // A streamed whole-file download: its pieces gather in `received`, its end settles `ended`.
    struct Streamed {
        // Guards received, which grows from the callbacks while a test may be asking for its size.
        std::mutex mutex;
        Bytes received;
        std::promise<Outcome> ended;
    };
    // The callbacks share ownership of streamed, so a piece that arrives after the test has moved
    // on still has a valid target. The returned task is needed just for cancelling; callers that
    // want the whole file ignore it.
    static auto streamedDownload(const BackendPtr& backend, RequestPtr request,
                                 const std::shared_ptr<Streamed>& streamed)
    {
        return backend->download(
            request,
            [streamed](const Bytes& piece, TransferProgress) {
                std::lock_guard lock(streamed->mutex);
                streamed->received += piece;
            },
            [streamed](URLSessionTaskPtr task) { streamed->ended.set_value({std::nullopt, std::nullopt, std::nullopt, task->response()}); },
            [streamed](BackendError error, ResponsePtr response) { streamed->ended.set_value({std::nullopt, std::nullopt, error, response}); });
    }

    // May be called once per promise, since a second get_future() throws.
    static Outcome wait(std::promise<Outcome>& promise)
    {
        auto future = promise.get_future();
        if (future.wait_for(kWait) != std::future_status::ready) {
            // Reported before the abort, so the log names the cause of the sudden end.
            ADD_FAILURE() << "no callback within the time-out";
            std::abort();  // callbacks still refer to the promise
        }
        return future.get();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    // Kept beside the logger so tests can search the text that was logged. They call flush() on
    // the logger first, as lines may still be pending.
    std::shared_ptr<RecordingLogBackend> m_logs = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<RecordingMiddleware> m_recorder = std::make_shared<RecordingMiddleware>();
    BackendPtr m_backend;
};
}

TEST_F(BackendIntegration, ListsAFolderAndRecordsLatency)
{
    // The two true flags are the include_locks and include_perm seen in the target below; the
    // false flag and the empty last argument add nothing to the query.
    auto outcome = json(m_backend, std::make_shared<FolderListingRequest>("/Docs", true, true, false, std::nullopt));
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_EQ((*outcome.json)["items"].size(), 1u);
    EXPECT_EQ((*outcome.json)["items"][0]["name"], "a.txt");
    auto samples = m_backend->metaRequestAverageCounter().values();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].code, 200);
    // One attempt without a retry gives exactly this order. Reading the list without its lock
    // relies on the parse hook having run before the completion callback settled the outcome.
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"will", "did", "parse"}));
    auto recorded = m_cloud->requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].target, "/api/v1/fs/Docs?include_locks=true&include_perm=true");
    EXPECT_EQ(recorded[0].header("X-Orvane-Request-Id")->size(), 36u);
}

TEST_F(BackendIntegration, ExcludedStatusFailsAndAcceptedStatusSucceeds)
{
    // 404 lies within 200..499, yet it fails because this request excludes it. 403 lies in the
    // same range and is not excluded, so the caller gets a success and has to look at the status
    // itself.
    auto missing = json(m_backend, std::make_shared<FolderListingRequest>("/Nope", false, false, false, std::nullopt));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code(), 404);
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 403, .body = R"({"error":"forbidden"})"});
    auto forbidden = json(m_backend, std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt));
    ASSERT_FALSE(forbidden.error);
    EXPECT_EQ(forbidden.response->statusCode, 403);
}

TEST_F(BackendIntegration, RedirectIsJudgedNotFollowed)
{
    fakecloud::Fault redirect{.method = "GET", .path = "/api/v1/fs/Docs", .status = 302};
    // Points to an address that the same service would answer, so a client that followed the
    // redirect would show up as a second recorded request.
    redirect.headers["Location"] = m_cloud->baseURL() + "/api/v1/fs/";
    m_cloud->addFault(redirect);
    auto accepted = json(m_backend, std::make_shared<AuthorizationRequest>("/Docs"));  // path differs: no fault
    ASSERT_FALSE(accepted.error);
    // Forgets the authorization request, so the count below covers the listing alone.
    m_cloud->clearRequests();
    auto outcome = json(m_backend, std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt));
    ASSERT_FALSE(outcome.error);  // 302 is within 200..499
    EXPECT_EQ(outcome.response->statusCode, 302);
    EXPECT_EQ(m_cloud->requests().size(), 1u);

    // The fault has no limit on its uses and answers again; only the accepted set has changed, and
    // the same 302 is now an error that carries the status as its code.
    auto strict = makeBackend(m_cloud->baseURL(), {}, {200});
    auto refused = json(strict, std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), 302);
}

TEST_F(BackendIntegration, DeleteRetriesServerErrorsFiveTimesThenFails)
{
    // Without a times limit the fault meets every attempt: one first try and five retries make the
    // six requests counted below.
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/a.txt", .status = 500});
    auto request = std::make_shared<DeleteItemRequest>("/Docs/a.txt");
    auto outcome = json(m_backend, request);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), 500);
    EXPECT_EQ(m_cloud->requests().size(), 6u);
    EXPECT_EQ(m_recorder->count("will"), 6u);
    EXPECT_EQ(m_recorder->count("retry"), 5u);
    // The five failures in between are reported as retries; just the last one reaches
    // didPerformRequest with an error.
    EXPECT_EQ(m_recorder->count("didFail"), 1u);
    // Sets drop duplicates, so a size of six shows that each attempt had its own task identifier,
    // and below its own request id.
    std::set<std::int64_t> identifiers(m_recorder->taskIdentifiers.begin(), m_recorder->taskIdentifiers.end());
    EXPECT_EQ(identifiers.size(), 6u);
    std::set<std::string> requestIds;
    for (const auto& recorded : m_cloud->requests())
        requestIds.insert(*recorded.header("X-Orvane-Request-Id"));
    EXPECT_EQ(requestIds.size(), 6u);
    // The fault answers in place of the service, so the delete was never carried out.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
}

TEST_F(BackendIntegration, DroppedConnectionIsRetriedAndThenSucceeds)
{
    // The first two attempts are cut off and the third is served, hence three recorded requests
    // and a file that is really gone.
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/a.txt", .dropConnection = true, .times = 2});
    auto outcome = json(m_backend, std::make_shared<DeleteItemRequest>("/Docs/a.txt"));
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(m_cloud->requests().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));

    // A move is never retried: the dropped connection is its failure.
    m_cloud->addFault({.method = "POST", .path = "/api/v1/fs/Docs", .dropConnection = true});
    auto move = json(m_backend, std::make_shared<MoveItemRequest>("/Docs", "/Other"));
    ASSERT_TRUE(move.error);
    EXPECT_EQ(move.error->kind(), BackendError::Kind::sessionError);
    // No HTTP status exists for a lost connection, so the code is the session's own negative one.
    EXPECT_EQ(move.error->code(), -1005);
}

TEST_F(BackendIntegration, TimeOutsAreRetriedByPolicyAndReportedAsSessionErrors)
{
    // Two retries, triggered by the session's time-out code -1001. With the first try that makes
    // three attempts.
    RetryPolicy twice(2, {}, {-1001});
    // The delay is ten times the request's time-out of 300 ms, so each attempt runs out before an
    // answer can come.
    m_cloud->addFault({.method = "GET", .path = "/slow", .delay = 3s});
    auto outcome = json(m_backend, std::make_shared<ShortRetryRequest>("/slow", 300ms, twice));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), BackendError::Kind::sessionError);
    EXPECT_EQ(outcome.error->code(), -1001);
    EXPECT_TRUE(OVBackendError::shouldLogWarning(outcome.error->toError()));
    EXPECT_EQ(m_recorder->count("will"), 3u);
    EXPECT_EQ(m_recorder->count("retry"), 2u);
    EXPECT_EQ(m_recorder->count("didFail"), 1u);
}

TEST_F(BackendIntegration, RangedDownloadsAreExactOrFail)
{
    std::string content;
    // The letters repeat every 26 bytes. The offset 100 is no multiple of 26, so bytes taken from
    // the start of the file by mistake would not match: position 100 holds 'w', position 0 holds
    // 'a'.
    for (int i = 0; i < 5000; ++i)
        content += static_cast<char>('a' + i % 26);
    writeFile(m_dir / "root/big.bin", content);
    m_cloud->rescan();
    // One request object serves all the ranges below, so the range of one call must not stick to
    // it and reach the next.
    auto request = std::make_shared<DownloadRequest>("/big.bin", "1");

    auto middle = ranged(m_backend, request, 100, 50);
    ASSERT_TRUE(middle.data) << middle.error->description();
    EXPECT_EQ(*middle.data, content.substr(100, 50));
    // The last position in a Range header is inclusive: 100 + 50 - 1 = 149.
    EXPECT_EQ(m_cloud->requests().back().header("Range"), "bytes=100-149");
    EXPECT_FALSE(m_cloud->requests().back().header("X-Orvane-Service-Event"));

    // Asks for 4990 to 5089 of a file that ends at 4999, so ten bytes come back, and this short
    // answer counts as a success.
    auto tail = ranged(m_backend, request, 4990, 100);  // the file ends first: the rest is exact
    ASSERT_TRUE(tail.data);
    EXPECT_EQ(*tail.data, content.substr(4990));

    auto beyond = ranged(m_backend, request, 6000, 10);  // 416 is excluded by the request
    ASSERT_TRUE(beyond.error);
    EXPECT_EQ(beyond.error->code(), 416);

    // For one request the service sends the whole file with status 200. Handing that on would give
    // the caller bytes from position 0 where it asked for position 100, so it has to be an error
    // even though the status is an accepted one.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs-content/big.bin", .ignoreRange = true, .times = 1});
    auto ignored = ranged(m_backend, request, 100, 50);
    ASSERT_TRUE(ignored.error);  // 200 with other bytes than asked for
    EXPECT_EQ(ignored.error->code(), 200);

    // An inclusive range cannot express zero bytes, so this is an error of the request and not of
    // the session or the service.
    auto zero = ranged(m_backend, request, 0, 0);
    ASSERT_TRUE(zero.error);
    EXPECT_EQ(zero.error->kind(), BackendError::Kind::requestError);
}

TEST_F(BackendIntegration, UploadsAFileAndDownloadsItWholeWithProgress)
{
    std::string content(300000, 'x');
    // Lies beside the cloud's root and not in it, so the service can get this content only through
    // the upload.
    writeFile(m_dir / "local.bin", content);
    auto upload = std::make_shared<FileUploadRequest>("/Docs/up.bin", m_dir / "local.bin", "2024-01-01", std::nullopt);
    std::promise<Outcome> uploaded;
    // Atomic because the progress callback may run on another thread than the test.
    std::atomic<int> progressCalls{0};
    m_backend->jsonUpload(
        upload, [&](TransferProgress) { ++progressCalls; },
        [&](nlohmann::json json, ResponsePtr response) { uploaded.set_value({std::nullopt, json, std::nullopt, response}); },
        [&](BackendError error, ResponsePtr response) { uploaded.set_value({std::nullopt, std::nullopt, error, response}); });
    auto result = wait(uploaded);
    ASSERT_FALSE(result.error) << result.error->description();
    EXPECT_EQ((*result.json)["size"], content.size());
    EXPECT_GT(progressCalls.load(), 0);

    std::promise<Outcome> downloaded;
    Bytes received;  // progress callbacks of one task run one at a time, before the completion
    m_backend->download(
        std::make_shared<DownloadRequest>("/Docs/up.bin", "1"), [&](const Bytes& chunk, TransferProgress) { received += chunk; },
        [&](URLSessionTaskPtr task) { downloaded.set_value({std::nullopt, std::nullopt, std::nullopt, task->response()}); },
        [&](BackendError error, ResponsePtr response) { downloaded.set_value({std::nullopt, std::nullopt, error, response}); });
    auto whole = wait(downloaded);
    ASSERT_FALSE(whole.error);
    EXPECT_EQ(received, content);
    // A whole-file download announces itself with this header, while the ranged one in the test
    // above must not carry it.
    EXPECT_EQ(m_cloud->requests().back().header("X-Orvane-Service-Event"), "full-download-in-background");
}

// Bodies of several MiB, which the service reads ahead from its disk while it sends them and the client
// hands on in large pieces: the bytes arrive whole and in order, for the whole file and for a range of it,
// and a download given up half way leaves the service serving the next ones.
TEST_F(BackendIntegration, LargeBodiesArriveWholeAndInOrder)
{
    // The extra 123 bytes keep the size off any round piece length, so the last piece is a short
    // one.
    std::string content(9 * 1024 * 1024 + 123, '\0');
    // The term i / 4093 shifts the 26-letter pattern every 4093 bytes, which helps to expose
    // swapped or repeated pieces. At i = 4093 the sum is 28651 + 1, giving 'a', where the plain
    // pattern would give 'z'.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    writeFile(m_dir / "root/large.bin", content);
    m_cloud->rescan();
    auto request = std::make_shared<DownloadRequest>("/large.bin", "1");
    auto start = [&](const std::shared_ptr<Streamed>& streamed) { return streamedDownload(m_backend, request, streamed); };
    auto receivedSize = [](Streamed& streamed) {
        std::lock_guard lock(streamed.mutex);
        return streamed.received.size();
    };

    // The service sends the first MiB of the download given up and holds the rest until it is let go, so
    // the cancel always comes half way (on a busy machine the whole file could arrive before it).
    fakecloud::Fault halfWay;
    halfWay.method = "GET";
    halfWay.path = "/api/v1/fs-content/large.bin";
    halfWay.holdAfterBytes = 1 << 20;
    // Used up by the download given up, so the later ones are served normally.
    halfWay.times = 1;
    m_cloud->addFault(halfWay);
    auto givenUp = std::make_shared<Streamed>();
    auto task = start(givenUp);
    // Cancels only after the first bytes have arrived, so that a running transfer is broken off
    // and not one that has yet to start.
    ASSERT_TRUE(waitFor([&] { return receivedSize(*givenUp) > 0; }, kWait));
    task->cancel();
    // A cancelled download still ends through its error callback; without that, this wait would
    // run into its bound.
    EXPECT_TRUE(wait(givenUp->ended).error);
    EXPECT_LT(receivedSize(*givenUp), content.size());
    // Comes after the checks, since the hold is what keeps the rest of the file from arriving
    // before the cancel.
    m_cloud->releaseHeldRequests();

    for (int run = 0; run < 2; ++run) {
        auto streamed = std::make_shared<Streamed>();
        start(streamed);
        auto whole = wait(streamed->ended);
        ASSERT_FALSE(whole.error) << whole.error->description();
        std::lock_guard lock(streamed->mutex);
        // Compares inside EXPECT_TRUE so that a failure prints the size and not megabytes of
        // content.
        EXPECT_TRUE(streamed->received == content) << "run " << run << ": " << streamed->received.size() << " bytes";
    }
    // Starts at 1 to shift the range against the start of the file: it covers positions 1 to
    // 5242880.
    auto range = ranged(m_backend, request, 1, 5 * 1024 * 1024);
    ASSERT_TRUE(range.data) << range.error->description();
    EXPECT_TRUE(*range.data == content.substr(1, 5 * 1024 * 1024)) << range.data->size() << " bytes";
}

TEST_F(BackendIntegration, AcceptedEmptyAnswerToADataUploadIsASuccess)
{
    class DataUpload : public BaseRequest, public OVUploadRequest {
    public:
        DataUpload() : BaseRequest("DataUpload", [] {
                           Fields fields;
                           fields.endpoint = "/empty";
                           fields.method = HTTPMethod::post;
                           return fields;
                       }()) {}
        const UploadData& uploadData() const override { return m_data; }
        // The upload takes its content either from a file or from memory; here the file is left
        // out and the bytes are given. uploadData() returns a reference to this member, so it
        // stays valid as long as the request does.
        UploadData m_data{std::nullopt, Bytes("payload")};
    };
    // A 204 has no body. As the status is accepted, the empty answer must come back as empty data
    // and not as missing data or an error.
    m_cloud->addFault({.method = "POST", .path = "/empty", .status = 204});
    std::promise<Outcome> promise;
    m_backend->upload(
        std::make_shared<DataUpload>(), nullptr,
        [&](Bytes data, ResponsePtr response) { promise.set_value({data, std::nullopt, std::nullopt, response}); },
        [&](BackendError error, ResponsePtr response) { promise.set_value({std::nullopt, std::nullopt, error, response}); });
    auto outcome = wait(promise);
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(*outcome.data, "");
    EXPECT_EQ(m_cloud->requests().back().body, "payload");

    class NothingToSend : public BaseRequest, public OVUploadRequest {
    public:
        NothingToSend() : BaseRequest("NothingToSend", Fields{.endpoint = "/x"}) {}
        const UploadData& uploadData() const override { return m_data; }
        // Neither a file nor bytes, the one case in which there is nothing to send.
        UploadData m_data;
    };
    // Read without any wait below: the error callback runs before upload() returns, and the
    // returned task is null because nothing was started.
    std::optional<BackendError> immediate;
    auto task = m_backend->upload(std::make_shared<NothingToSend>(), nullptr, [](Bytes, ResponsePtr) {},
                                  [&](BackendError error, ResponsePtr) { immediate = error; });
    EXPECT_FALSE(task);
    ASSERT_TRUE(immediate);
    EXPECT_EQ(immediate->description(), "Request failed because there is nothing to upload");
}

TEST_F(BackendIntegration, SignInThroughTheTokenEndpointAndAuthorizedCalls)
{
    // A second cloud on the same files that demands a token; the fixture's own cloud has no such
    // demand and stays idle here.
    fakecloud::Options options{m_dir / "root"};
    options.requireAuthorization = true;
    auto secured = fakecloud::FakeCloud::start(options);
    ASSERT_TRUE(secured);
    (*secured)->addUser("ann", "s3cret");
    auto signIn = makeBackend((*secured)->baseURL());
    // Signing in takes two steps: the password buys a code, and the code is exchanged for the
    // access token.
    auto code = json(signIn, std::make_shared<GenerateAuthCodeRequest>("ann", "s3cret", "dev"));
    ASSERT_FALSE(code.error);
    auto token = json(signIn, std::make_shared<AccessTokenRequest>((*code.json)["auth_code"].get<std::string>()));
    ASSERT_FALSE(token.error);
    std::string accessToken = (*token.json)["access_token"];
    EXPECT_TRUE((*secured)->isAccessTokenValid(accessToken));

    auto unauthorized = json(signIn, std::make_shared<FetchUserInfoRequest>());
    EXPECT_EQ(unauthorized.response->statusCode, 401);  // accepted by 200..499, the caller decides
    // The token enters through the middleware, so the same kind of request that got a 401 above
    // now succeeds without being changed itself.
    auto authorized = makeBackend((*secured)->baseURL(), {std::make_shared<AuthorizationBackendMiddleware>(
                                                             std::make_shared<FixedToken>(accessToken))});
    auto user = json(authorized, std::make_shared<FetchUserInfoRequest>());
    ASSERT_FALSE(user.error);
    EXPECT_EQ((*user.json)["username"], "ann");

    m_logger->flush();
    std::string logs = m_logs->text();
    EXPECT_EQ(logs.find(accessToken), std::string::npos);
    EXPECT_EQ(logs.find("s3cret"), std::string::npos);
    EXPECT_EQ(logs.find((*code.json)["auth_code"].get<std::string>()), std::string::npos);
    // Shows that requests were logged at all; with an empty log the three searches for secrets
    // would pass without meaning anything.
    EXPECT_NE(logs.find("Performing request: "), std::string::npos);
}

TEST_F(BackendIntegration, ProxyCarriesCredentialsOnlyWhileTheyAreInForce)
{
    // Declared before the backend, so it is destroyed after it and is still there while the
    // backend shuts down.
    ForwardProxy proxy;
    auto provider = std::make_shared<FixedProxy>();
    provider->set(NetworkingProxy("127.0.0.1", proxy.port, NetworkingProxyType::https, "pu", "pp"));
    auto backend = makeBackend(m_cloud->baseURL(), {std::make_shared<ProxyBackendMiddleware>(provider)});
    auto request = std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt);
    auto first = json(backend, request);
    ASSERT_FALSE(first.error) << first.error->description();
    {
        std::lock_guard lock(proxy.mutex);
        ASSERT_EQ(proxy.proxyAuthorizations.size(), 1u);
        // Basic authentication sends user and password joined by a colon in Base64, here the "pu"
        // and "pp" set above.
        EXPECT_EQ(proxy.proxyAuthorizations[0], "Basic cHU6cHA=");
    }
    EXPECT_FALSE(m_cloud->requests().back().header("Proxy-Authorization"));  // never reaches the service

    // The same request object sent again after the proxy lost its credentials carries no stale header.
    provider->set(NetworkingProxy("127.0.0.1", proxy.port, NetworkingProxyType::https));
    auto second = json(backend, request);
    ASSERT_FALSE(second.error);
    EXPECT_FALSE(request->headers().contains("Proxy-Authorization"));
    {
        // The lock lives in a block of its own because the proxy's handler needs the same mutex:
        // held across the next request, it would block that request until the wait gives up.
        std::lock_guard lock(proxy.mutex);
        ASSERT_EQ(proxy.proxyAuthorizations.size(), 2u);
        EXPECT_EQ(proxy.proxyAuthorizations[1], "");
    }
    // Without a proxy the same backend connects directly, so the proxy's count stays at two.
    provider->set(std::nullopt);
    auto direct = json(backend, request);
    ASSERT_FALSE(direct.error);
    std::lock_guard lock(proxy.mutex);
    EXPECT_EQ(proxy.proxyAuthorizations.size(), 2u);
}

TEST_F(BackendIntegration, CertificatesAreCheckedForTheExpectedHost)
{
    auto good = fakecloud::makeTestCertificate(m_dir / "certs", "appliance", {"appliance.test"}, {"127.0.0.1"});
    auto other = fakecloud::makeTestCertificate(m_dir / "certs", "other", {"other.test"}, {"127.0.0.1"});
    ASSERT_TRUE(good) << good.error();
    ASSERT_TRUE(other) << other.error();
    fakecloud::Options options{m_dir / "root"};
    options.certificateFile = good->certificateFile;
    options.privateKeyFile = good->privateKeyFile;
    auto tls = fakecloud::FakeCloud::start(options);
    ASSERT_TRUE(tls) << tls.error();
    std::string port = std::to_string((*tls)->port());
    auto listing = [] { return std::make_shared<FolderListingRequest>("/Docs", false, false, false, std::nullopt); };

    // An appliance reached by address: the certificate must be valid for the base URL's host name.
    auto makeAppliance = [&](const std::filesystem::path& trusted) {
        // The first URL gives the name to be checked, the second the address to connect to, so
        // "appliance.test" never has to be resolved. The certificate of the service lists that
        // name.
        auto configuration = std::make_shared<BackendConfiguration>(
            "https://appliance.test:" + port, "127.0.0.1:" + port, HeaderMap{}, std::set<int>{200}, BackendType::appliance,
            std::vector<AdditionalParams>{}, std::nullopt, std::nullopt);
        configuration->setConnectionType(BackendConfiguration::ConnectionType::ipBased);
        return BackendFactory::backend(configuration, {}, m_logger, trusted);
    };
    auto trustedAppliance = json(makeAppliance(good->certificateFile), listing());
    ASSERT_FALSE(trustedAppliance.error) << trustedAppliance.error->description();
    // The service still shows the first certificate while the backend trusts the other one. In
    // this address-based mode the refusal appears as -999, whereas the cloud backend below reports
    // the same mismatch as -1202.
    auto untrustedAppliance = json(makeAppliance(other->certificateFile), listing());
    ASSERT_TRUE(untrustedAppliance.error);
    EXPECT_EQ(untrustedAppliance.error->kind(), BackendError::Kind::sessionError);
    EXPECT_EQ(untrustedAppliance.error->code(), -999);

    // A cloud backend gets the default check against the URL's own host.
    auto cloud = makeBackend("https://127.0.0.1:" + port, {}, {}, good->certificateFile);
    EXPECT_FALSE(json(cloud, listing()).error);
    auto untrusted = makeBackend("https://127.0.0.1:" + port, {}, {}, other->certificateFile);
    auto refused = json(untrusted, listing());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), -1202);

    m_logger->flush();
    std::string logs = m_logs->text();
    // One line from each of the two appliance backends above: the accepted certificate and the
    // refused one.
    EXPECT_NE(logs.find("Ip communication detected - certificate is correct"), std::string::npos);
    EXPECT_NE(logs.find("Ip communication detected - certificate invalid"), std::string::npos);
}

// Over TLS a large download arrives whole and in order, ranges of it too, and the connection uses the
// suite the client offers first (AES-128-GCM) from a server that follows the client's order.
TEST_F(BackendIntegration, DownloadsOverTlsArriveWholeOverTheFirstOfferedSuite)
{
    auto certificate = fakecloud::makeTestCertificate(m_dir / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
    ASSERT_TRUE(certificate) << certificate.error();
    std::string content(6 * 1024 * 1024 + 77, '\0');
    // Adding i / 65521 shifts the 251-value pattern a little at each such step, so blocks in the
    // wrong order stand out: at i = 65521 the value is 60 and not 59. The values cover nearly the
    // whole byte range, zero included.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 31 + i / 65521) % 251);
    // Written before this cloud starts, so it needs no rescan.
    writeFile(m_dir / "root/large.bin", content);
    fakecloud::Options options{m_dir / "root"};
    options.certificateFile = certificate->certificateFile;
    options.privateKeyFile = certificate->privateKeyFile;
    auto tls = fakecloud::FakeCloud::start(options);
    ASSERT_TRUE(tls) << tls.error();
    auto backend = makeBackend("https://127.0.0.1:" + std::to_string((*tls)->port()), {}, {}, certificate->certificateFile);
    auto request = std::make_shared<DownloadRequest>("/large.bin", "1");
    auto streamed = std::make_shared<Streamed>();
    streamedDownload(backend, request, streamed);
    auto whole = wait(streamed->ended);
    ASSERT_FALSE(whole.error) << whole.error->description();
    {
        std::lock_guard lock(streamed->mutex);
        EXPECT_TRUE(streamed->received == content) << streamed->received.size() << " bytes";
    }
    // The start of the file, a range from 2424837 to 2490372 that lies across multiples of 65536,
    // and the last ten bytes up to the very end.
    for (auto [offset, size] : {std::pair<std::uint64_t, std::uint64_t>{0, 65536}, {65536 * 37 + 5, 65536},
                                {content.size() - 10, 10}}) {
        auto range = ranged(backend, request, offset, size);
        ASSERT_TRUE(range.data) << range.error->description();
        EXPECT_TRUE(*range.data == content.substr(offset, size)) << "at " << offset << ": " << range.data->size() << " bytes";
    }
    auto requests = (*tls)->requests();
    // An empty list would let the loop below pass without checking a single connection.
    ASSERT_FALSE(requests.empty());
    for (const auto& recorded : requests)
        EXPECT_EQ(recorded.tlsCipher, "TLS_AES_128_GCM_SHA256") << recorded.target;
}
