#include "Modules/Networking/URLLoading/URLSessionEngine.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include "Modules/Networking/URLLoading/URLError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Modules/Networking/URLLoading/RecentURLParts.h"
#include "Platform/Network/URLParts.h"

namespace {
constexpr const char* kEngineLabel = "com.orvane.urlsession.engine";  // names the engine thread in error reports
constexpr long kReceiveBufferSize = 512 * 1024;  // bytes per write callback; large ranges move in few calls
// Room beyond a gathered piece's size for the write callback that reaches it (one TLS record as a rule).
constexpr size_t kReceiveSlack = 32 * 1024;
// The TLS 1.3 suites offered, in the order of preference: AES-128-GCM first (as browsers offer them), the
// suite a server that follows the client's order picks then. With AES instructions it deciphers about
// twice as fast as AES-256-GCM, and a large download's deciphering on the engine's one thread is what
// bounds its speed on a fast connection.
constexpr const char* kTls13Suites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";
// Bytes read from an upload file per read callback: a large body moves in few reads and progress reports.
constexpr long kUploadBufferSize = 1024 * 1024;
constexpr int kIdlePollMilliseconds = 1000;      // upper bound of one wait; wake-ups cut it short
// Turns of the engine in a row that may keep the bytes gathered so far while the sockets hold more. One
// turn reads about one TLS record (16 KiB) of a download, so a fast download moves in pieces of up to
// kReceiveBufferSize instead of one piece (a copy and two queue hops) per record, and a piece another
// busy transfer holds back waits at most this many turns.
constexpr int kBusyTurnsBeforeHandOver = 64;
constexpr size_t kMaximumIdleHandles = 16;        // kept for transfers on callers' threads, with their connections

constexpr auto kExitWaitLimit = std::chrono::seconds(2);  // for the transfers still running at the exit

// The reads (URLSessionTask::isRead) among `tasks` still alive; the caller holds the lock guarding them,
// and cancels them once it left it (a task's cancel comes back to its engine).
std::vector<URLSessionTaskPtr> liveReads(const std::map<std::uint64_t, std::weak_ptr<URLSessionTask>>& tasks)
{
    std::vector<URLSessionTaskPtr> reads;
    for (const auto& [identifier, task] : tasks)
        if (auto live = task.lock(); live && live->isRead())
            reads.push_back(std::move(live));
    return reads;
}

// The engines whose thread runs. The process's exit ends them and waits for their threads before OpenSSL's
// own exit handler frees what they use (ours is registered after curl's set-up, so it runs first): a session
// let go right before the end (a failed sign-in's, then a quit) still tore its TLS connections down, and a
// kept one still waited for work, while OpenSSL was cleaned up under them, and what their threads held was
// left behind as libcrypto's memory.
class RunningEngines {
public:
    static RunningEngines& shared()
    {
        static auto* engines = new RunningEngines;  // never destroyed: engine threads end during the exit
        return *engines;
    }

    std::uint64_t add(std::weak_ptr<URLSessionEngine> engine)
    {
        MutexLock lock(m_mutex);
        m_engines.emplace(++m_lastIdentifier, std::move(engine));
        return m_lastIdentifier;
    }

    void remove(std::uint64_t identifier)
    {
        MutexLock lock(m_mutex);
        m_engines.erase(identifier);
        m_changed.notify_all();
    }

    // Every read (see URLSession::cancelReadsInProcess) running or waiting in an engine, or running on a
    // caller's thread, completes as cancelled; the engines go on taking tasks.
    void cancelReads()
    {
        for (const auto& engine : running())
            engine->cancelReads();
        cancelCallingThreadReads();
    }
    void cancelCallingThreadReads()
    {
        std::vector<URLSessionTaskPtr> tasks;
        {
            MutexLock lock(m_mutex);
            tasks = liveReads(m_callingThreadTasks);
        }
        for (const auto& task : tasks)
            task->cancel();
    }

    // Transfers run on their callers' threads are kept here while they run, apart from their engines: the
    // engine of a session let go ends its thread (and leaves the list above) while such a transfer still
    // runs on its caller's thread, and a read of the file system that waits for a stalled service must
    // still end with the others.
    void addCallingThreadTask(const URLSessionTaskPtr& task)
    {
        MutexLock lock(m_mutex);
        m_callingThreadTasks.emplace(task->taskIdentifier(), task);
    }
    void removeCallingThreadTask(std::uint64_t identifier)
    {
        MutexLock lock(m_mutex);
        m_callingThreadTasks.erase(identifier);
    }

    // No engine takes new tasks; each thread ends once its transfers finished (bounded). Nothing in a
    // forked child that exits: the engines and their threads are its parent's.
    void endAll()
    {
        if (::getpid() != m_process)
            return;
        auto engines = running();
        // Reads still running at the exit (a question to a stalled service) end at once: nobody waits for
        // their answer any more. The changes have the rest of the bound to reach the service.
        for (const auto& engine : engines) {
            engine->invalidate();
            engine->cancelReads();
        }
        cancelCallingThreadReads();
        engines.clear();  // an engine whose thread is done goes here, which joins that thread
        {
            MutexLock lock(m_mutex);
            m_changed.wait_for(lock, kExitWaitLimit, [this]() REQUIRES(m_mutex) { return m_engines.empty(); });
        }
        SelfOwnedThread::joinEndedThreads();
    }

private:
    std::vector<std::shared_ptr<URLSessionEngine>> running()
    {
        std::vector<std::shared_ptr<URLSessionEngine>> engines;
        MutexLock lock(m_mutex);
        for (const auto& [identifier, engine] : m_engines)
            if (auto live = engine.lock())
                engines.push_back(std::move(live));
        return engines;
    }

    const pid_t m_process = ::getpid();
    Mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<std::uint64_t, std::weak_ptr<URLSessionEngine>> m_engines GUARDED_BY(m_mutex);
    std::uint64_t m_lastIdentifier GUARDED_BY(m_mutex) = 0;
    std::map<std::uint64_t, std::weak_ptr<URLSessionTask>> m_callingThreadTasks GUARDED_BY(m_mutex);
};

// The test seams of the process's end (see the header).
std::atomic<int> runningEngineThreads{0};

struct TestSeams {
    Mutex mutex;
    URLSessionEngine::TestHooks hooks GUARDED_BY(mutex);
};

TestSeams& testSeams()
{
    static auto* seams = new TestSeams;  // never destroyed: engine threads end during the exit
    return *seams;
}

void callTestHook(std::function<void()> URLSessionEngine::TestHooks::*which)
{
    auto& seams = testSeams();
    std::function<void()> hook;
    {
        MutexLock lock(seams.mutex);
        hook = seams.hooks.*which;
    }
    if (hook)
        hook();
}

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit([] { RunningEngines::shared().endAll(); });
    });
}

// The length of the one byte range the request asks for ("Range: bytes=first-last"), or 0: room the
// body of a ranged answer can be given at once, sized by our own request, never by the server's answer.
size_t requestedRangeLength(const URLRequest& request)
{
    auto range = request.value("Range");
    if (!range || !range->starts_with("bytes="))
        return 0;
    std::uint64_t first = 0, last = 0;
    const char* begin = range->data() + 6;
    const char* end = range->data() + range->size();
    auto [dash, firstError] = std::from_chars(begin, end, first);
    if (firstError != std::errc() || dash == end || *dash != '-')
        return 0;
    auto [stop, lastError] = std::from_chars(dash + 1, end, last);
    if (lastError != std::errc() || stop != end || last < first || last - first >= (std::uint64_t{1} << 30))
        return 0;
    return static_cast<size_t>(last - first + 1);
}
}

// Everything one running transfer needs on the engine thread.
struct TransferState {
    URLSessionTaskPtr task;
    URLSessionEngine* engine = nullptr;
    std::shared_ptr<URLSessionDelegate> delegate;
    CURL* easy = nullptr;
    bool ownsEasy = true;  // false: the handle goes back to the engine's idle handles
    // A GET without a body of the task's own, to the URL's own host, without proxy headers of its own:
    // its options are the engine's except its URL, header list, time-out and state pointers.
    bool plain = false;
    curl_slist* headers = nullptr;
    curl_slist* proxyHeaders = nullptr;
    std::FILE* uploadFile = nullptr;
    std::string url;
    std::string connectTo;
    curl_slist* connectToList = nullptr;
    Bytes body;  // tasks with a completion handler
    // Tasks with a delegate: bytes received and not yet handed to it. Pieces are gathered while the
    // engine drains its sockets (one TLS record each) and handed over together, not one hop per record.
    Bytes received;
    bool receiverFailed = false;
    std::size_t maximumBodySize = URLSessionConfiguration::kDefaultMaximumInMemoryBodySize;
    bool bodyTooLarge = false;
    URLResponse response;
    bool headersComplete = false;
    std::optional<URLCredential> credential;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    std::chrono::milliseconds idleTimeout{60000};
    curl_off_t lastTransferred = 0;
    curl_off_t lastSent = 0;
    bool timedOut = false;
    // Set when a cancel came after the request went whole (see URLRequest::awaitsAnswerOnceSent): the
    // answer is awaited until then.
    std::optional<std::chrono::steady_clock::time_point> answerDeadline;

    // Whether the task's cancel ends the transfer now; called on the engine's thread once the task is
    // cancelling. A request that awaits its answer once sent, and that the server has whole (every byte
    // of its body handed to the connection, or its answer begun), goes on until its answer deadline: the
    // wait its cancel gave it, cut short by a later plain cancel.
    bool cancelEndsTransfer(std::chrono::steady_clock::time_point now)
    {
        std::chrono::milliseconds wait;
        std::optional<std::chrono::steady_clock::time_point> waitEnd;
        {
            MutexLock lock(task->m_mutex);
            wait = task->m_answerWait;
            waitEnd = task->m_answerWaitEnd;
        }
        if (!answerDeadline) {
            if (!task->m_request.awaitsAnswerOnceSent)
                return true;
            long code = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            curl_off_t sent = 0;
            curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
            const std::int64_t expected = task->m_bytesExpectedToSend;
            if (code == 0 && (expected <= 0 || sent < expected))
                return true;
            answerDeadline = now + wait;
        }
        if (waitEnd && *waitEnd < *answerDeadline)
            answerDeadline = waitEnd;
        return now >= *answerDeadline;
    }

    ~TransferState()
    {
        if (easy && ownsEasy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_slist_free_all(proxyHeaders);
        curl_slist_free_all(connectToList);
        if (uploadFile)
            std::fclose(uploadFile);
    }

    void publishResponse()
    {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        response.statusCode = static_cast<int>(code);
        response.isHTTP = true;
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective ? effective : task->originalRequest().url;
        // Published once, at the end of the final answer's headers: handed over rather than copied.
        auto published = std::make_shared<const URLResponse>(std::move(response));
        MutexLock lock(task->m_mutex);
        task->m_response = std::move(published);
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* context)
    {
        auto* state = static_cast<TransferState*>(context);
        size_t length = size * count;
        std::string_view line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {  // a new status line: an interim answer came first
            state->response.headers = HTTPHeaders();
            state->headersComplete = false;
        } else if (line.empty()) {
            long code = 0;
            curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &code);
            if (code >= 200) {
                state->headersComplete = true;
                state->publishResponse();
                curl_off_t length = -1;
                curl_easy_getinfo(state->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                // Only a number to report: the server's length never sizes an allocation.
                state->task->m_bytesExpectedToReceive = length;
            }
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            state->response.headers.set(std::string(line.substr(0, colon)), std::string(value));
        }
        return length;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* context)
    {
        auto* state = static_cast<TransferState*>(context);
        size_t length = size * count;
        state->task->m_bytesReceived += static_cast<std::int64_t>(length);
        if (state->task->m_completion) {
            if (length > state->maximumBodySize - std::min(state->maximumBodySize, state->body.size())) {
                state->bodyTooLarge = true;
                return 0;  // ends the transfer with a write error
            }
            state->body.append(data, length);
        } else if (state->delegate) {
            if (state->receiverFailed)
                return 0;
            if (state->received.capacity() < static_cast<size_t>(kReceiveBufferSize))
                state->received.reserve(kReceiveBufferSize + kReceiveSlack);
            state->received.append(data, length);
            if (state->received.size() >= static_cast<size_t>(kReceiveBufferSize) && !state->deliverReceived())
                return 0;
        }
        return length;
    }

    // Hands the gathered bytes to the delegate; false when it threw (the transfer then ends).
    bool deliverReceived()
    {
        if (received.empty() || !delegate || receiverFailed)
            return !receiverFailed;
        // No exception may cross libcurl: a throwing receiver ends this transfer only.
        try {
            // A large piece goes as it is (the next one is gathered in new memory); a small one (what the
            // sockets held at a wait) as a copy of its size, so that no queued piece holds far more memory
            // than its bytes.
            if (received.size() >= static_cast<size_t>(kReceiveBufferSize) / 2)
                delegate->didReceiveData(*task, std::exchange(received, Bytes()));
            else
                delegate->didReceiveData(*task, Bytes(received));
        } catch (...) {
            DispatchQueue::reportUncaughtError(kEngineLabel, std::current_exception());
            receiverFailed = true;
        }
        received.clear();  // a piece the delegate threw on is dropped
        return !receiverFailed;
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* context)
    {
        auto* state = static_cast<TransferState*>(context);
        size_t read = std::fread(buffer, 1, size * count, state->uploadFile);
        if (read == 0 && std::ferror(state->uploadFile))
            return CURL_READFUNC_ABORT;
        return read;
    }

    static int onProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
    {
        auto* state = static_cast<TransferState*>(context);
        auto now = std::chrono::steady_clock::now();
        if (downloaded + uploaded != state->lastTransferred) {
            state->lastTransferred = downloaded + uploaded;
            state->lastActivity = now;
        } else if (now - state->lastActivity > state->idleTimeout) {
            state->timedOut = true;
            return 1;
        }
        if (uploaded != state->lastSent) {
            curl_off_t delta = uploaded - state->lastSent;
            state->lastSent = uploaded;
            state->task->m_bytesSent = uploaded;
            if (state->delegate) {
                try {
                    state->delegate->didSendBodyData(*state->task, delta, uploaded, state->task->m_bytesExpectedToSend);
                } catch (...) {
                    DispatchQueue::reportUncaughtError(kEngineLabel, std::current_exception());
                    return 1;
                }
            }
        }
        bool canceling = false;
        {
            MutexLock lock(state->task->m_mutex);
            canceling = state->task->m_state == URLSessionTask::State::canceling;
        }
        return canceling && state->cancelEndsTransfer(now) ? 1 : 0;
    }
};

URLSessionEngine::URLSessionEngine(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate)
    : m_configuration(std::move(configuration)), m_delegate(std::move(delegate))
{
    ensureCurlInitialised();
    m_multi = curl_multi_init();
}

URLSessionEngine::~URLSessionEngine()
{
    m_transfers.clear();
    for (const auto& handle : m_idleHandles)
        curl_easy_cleanup(static_cast<CURL*>(handle.easy));
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void URLSessionEngine::start()
{
    // The thread keeps the engine alive until its loop ends; the engine's release then joins it.
    MutexLock lock(m_mutex);
    auto identifier = RunningEngines::shared().add(weak_from_this());
    ++runningEngineThreads;
    m_thread.start([self = shared_from_this(), identifier]() mutable {
        self->run();
        callTestHook(&TestHooks::loopEnded);
        self.reset();
        OPENSSL_thread_stop();  // this thread's OpenSSL state goes now, not in a handler the exit removes
        --runningEngineThreads;
        RunningEngines::shared().remove(identifier);
    });
}

void URLSessionEngine::setTestHooks(TestHooks hooks)
{
    auto& seams = testSeams();
    MutexLock lock(seams.mutex);
    seams.hooks = std::move(hooks);
}

int URLSessionEngine::runningThreadsForTesting() { return runningEngineThreads.load(); }

void URLSessionEngine::enqueue(URLSessionTaskPtr task)
{
    bool refused = false;
    {
        MutexLock lock(m_mutex);
        if (m_invalidated) {
            refused = true;
        } else {
            m_pending.push_back(task);
            m_liveTasks.emplace(task->taskIdentifier(), task);
        }
    }
    if (refused) {
        completeTask(task, std::nullopt, URLError::make(URLError::cancelled, "session was invalidated"));
        return;
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void URLSessionEngine::cancel(URLSessionTaskPtr task)
{
    {
        MutexLock lock(m_mutex);
        m_cancelled.push_back(std::move(task));
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void URLSessionEngine::cancelReads()
{
    std::vector<URLSessionTaskPtr> tasks;
    {
        MutexLock lock(m_mutex);
        tasks = liveReads(m_liveTasks);
    }
    // Outside the lock: a task's cancel comes back here (cancel, enqueue).
    for (const auto& task : tasks)
        task->cancel();
}

void URLSessionEngine::cancelReadsInProcess() { RunningEngines::shared().cancelReads(); }

void URLSessionEngine::invalidate()
{
    {
        MutexLock lock(m_mutex);
        m_invalidated = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    callTestHook(&TestHooks::invalidated);
    // The thread keeps the engine: an idle one ends at once, a busy one after its transfers finished. It
    // is not joined here, since the last owner may be a callback running on that very thread, and a
    // session let go must not wait for its transfers: the engine's release joins it once it ended.
}

void URLSessionEngine::run()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    int busyTurns = 0;
    for (;;) {
        std::deque<URLSessionTaskPtr> pending;
        std::vector<URLSessionTaskPtr> cancelled;
        {
            MutexLock lock(m_mutex);
            pending.swap(m_pending);
            cancelled.swap(m_cancelled);
            if (m_invalidated && pending.empty() && cancelled.empty() && m_transfers.empty())
                break;
        }
        for (auto& task : cancelled) {
            for (auto& [easy, state] : m_transfers) {
                if (state->task == task) {
                    // One awaiting its answer is ended by its progress check once the deadline passed.
                    if (state->cancelEndsTransfer(std::chrono::steady_clock::now()))
                        finishTransfer(easy, CURLE_ABORTED_BY_CALLBACK);
                    break;
                }
            }
        }
        for (auto& task : pending)
            startTransfer(task);
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE)
                finishTransfer(message->easy_handle, message->data.result);  // hands over what is left
        }
        // While the sockets hold more, the engine goes on at once and the bytes gathered wait for what
        // follows; everything gathered is handed over before the engine waits.
        int ready = 0;
        if (!m_transfers.empty() && busyTurns < kBusyTurnsBeforeHandOver &&
            curl_multi_poll(multi, nullptr, 0, 0, &ready) == CURLM_OK && ready > 0) {
            ++busyTurns;
            continue;
        }
        busyTurns = 0;
        for (auto& [easy, state] : m_transfers)
            state->deliverReceived();
        if (m_transfers.empty()) {
            // An invalidated engine whose last transfer just ended goes at once (the process's exit waits
            // for it) instead of after an idle wait nothing would cut short.
            MutexLock lock(m_mutex);
            if (m_invalidated && m_pending.empty() && m_cancelled.empty())
                break;
        }
        curl_multi_poll(multi, nullptr, 0, kIdlePollMilliseconds, nullptr);
    }
}

void URLSessionEngine::startTransfer(const URLSessionTaskPtr& task)
{
    auto state = makeTransfer(task, {});
    if (!state)
        return;
    void* key = state->easy;
    m_transfers.emplace(key, std::move(state));
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), key);
}

void URLSessionEngine::performOnCallingThread(const URLSessionTaskPtr& task)
{
    bool refused = false;
    {
        MutexLock lock(m_mutex);
        refused = m_invalidated;
        if (!refused)
            m_liveTasks.emplace(task->taskIdentifier(), task);
    }
    if (refused) {
        completeTask(task, std::nullopt, URLError::make(URLError::cancelled, "session was invalidated"));
        return;
    }
    IdleHandle handle = takeIdleHandle();
    auto state = makeTransfer(task, handle);
    if (!state) {
        recycleHandle(handle.easy, false);  // it may hold options of the refused task
        return;
    }
    RunningEngines::shared().addCallingThreadTask(task);
    CURLcode code = curl_easy_perform(state->easy);
    RunningEngines::shared().removeCallingThreadTask(task->taskIdentifier());
    endTransfer(std::move(state), code);
}

URLSessionEngine::IdleHandle URLSessionEngine::takeIdleHandle()
{
    {
        MutexLock lock(m_idleMutex);
        if (!m_idleHandles.empty()) {
            IdleHandle handle = m_idleHandles.back();
            m_idleHandles.pop_back();
            return handle;
        }
    }
    return {curl_easy_init(), false};
}

void URLSessionEngine::recycleHandle(void* handle, bool plain)
{
    if (!handle)
        return;
    if (plain) {
        // Keeps the engine's options for the next plain transfer, which sets its own URL, header list
        // and state pointers anew before it starts; the finished transfer's header list is let go here.
        curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    } else {
        // Forgets every option (and so every pointer into the finished transfer's state) but keeps the
        // handle's live connections for the next request.
        curl_easy_reset(static_cast<CURL*>(handle));
    }
    {
        MutexLock lock(m_idleMutex);
        if (m_idleHandles.size() < kMaximumIdleHandles) {
            m_idleHandles.push_back({handle, plain});
            return;
        }
    }
    curl_easy_cleanup(static_cast<CURL*>(handle));
}

std::unique_ptr<TransferState> URLSessionEngine::makeTransfer(const URLSessionTaskPtr& task, IdleHandle handle)
{
    if (task->state() == URLSessionTask::State::canceling) {  // cancelled before it started
        completeTask(task, std::nullopt, URLError::make(URLError::cancelled, "cancelled"));
        return nullptr;
    }
    const URLRequest& request = task->originalRequest();
    thread_local RecentURLParts recent;
    std::optional<URLParts> parts = recent.parse(request.url);  // a copy: the delegate may run requests
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
        completeTask(task, std::nullopt,
                     URLError::make(parts ? URLError::unsupportedURL : URLError::badURL, "unsupported URL"));
        return nullptr;
    }

    auto state = std::make_unique<TransferState>();
    state->task = task;
    state->engine = this;
    state->maximumBodySize = m_configuration.maximumInMemoryBodySize;
    state->delegate = m_delegate;
    state->url = request.url;
    state->idleTimeout = request.timeoutInterval;
    if (task->m_completion)
        state->body.reserve(std::min(state->maximumBodySize, requestedRangeLength(request)));

    if (parts->scheme == "https" && m_delegate) {
        std::optional<ChallengeDisposition> disposition;
        std::optional<URLCredential> credential;
        m_delegate->didReceiveChallenge(*task, AuthenticationChallenge{parts->host, parts->effectivePort()},
                                        [&](ChallengeDisposition d, std::optional<URLCredential> c) {
                                            disposition = d;
                                            credential = std::move(c);
                                        });
        if (disposition == ChallengeDisposition::cancelAuthenticationChallenge) {
            completeTask(task, std::nullopt, URLError::make(URLError::cancelled, "server trust refused"));
            return nullptr;
        }
        if (disposition == ChallengeDisposition::useCredential && credential && !credential->trustedHostName.empty() &&
            credential->trustedHostName != parts->host) {
            // Connect to the address, check the certificate for the trusted name.
            std::string address = parts->hostInURL();
            auto renamed = URLParts::replacingHost(request.url, credential->trustedHostName);
            if (!renamed) {
                completeTask(task, std::nullopt, URLError::make(URLError::badURL, "unsupported URL"));
                return nullptr;
            }
            state->url = *renamed;
            std::string port = std::to_string(parts->effectivePort());
            state->connectTo = credential->trustedHostName + ":" + port + ":" + address + ":" + port;
            state->connectToList = curl_slist_append(nullptr, state->connectTo.c_str());
            state->credential = std::move(credential);
        } else if (disposition == ChallengeDisposition::useCredential) {
            state->credential = std::move(credential);
        }
    }

    CURL* easy = handle.easy ? static_cast<CURL*>(handle.easy) : curl_easy_init();
    state->easy = easy;
    state->ownsEasy = handle.easy == nullptr;
    const auto& proxy = m_configuration.connectionProxy;
    const bool viaProxy = proxy && (proxy->httpsEnable || proxy->httpEnable) && !proxy->host.empty();
    const std::string& method = request.httpMethod;
    state->plain = method == "GET" && task->m_bodySource == URLSessionTask::BodySource::none && !state->connectToList &&
                   !(viaProxy && request.headers.contains("Proxy-Authorization"));
    // A handle that kept a plain transfer's options serves the next plain transfer as it is; for any
    // other transfer it forgets them first.
    const bool keepOptions = handle.optionsKept && state->plain;
    if (handle.optionsKept && !keepOptions)
        curl_easy_reset(easy);

    // Options of this transfer alone.
    curl_easy_setopt(easy, CURLOPT_URL, state->url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutInterval.count()));
    curl_easy_setopt(easy, CURLOPT_PRIVATE, state.get());
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, state.get());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state.get());

    if (!keepOptions) {
        // The engine's options, the same for every transfer.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        // Set only with the other engine options: a handle that keeps them between plain transfers on
        // callers' threads keeps its receive buffer too, rather than freeing and allocating it per request.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_TLS13_CIPHERS, kTls13Suites);
        if (!m_configuration.additionalTrustedCertificates.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, m_configuration.additionalTrustedCertificates.c_str());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferState::onHeader);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferState::onBody);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferState::onProgress);
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (state->connectToList)
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, state->connectToList);

        // Proxy: every request goes through the proxy in force; none disables proxies from the environment.
        if (viaProxy) {
            std::string proxyURL = "http://" + proxy->host + ":" + std::to_string(proxy->port);
            curl_easy_setopt(easy, CURLOPT_PROXY, proxyURL.c_str());
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
        } else {
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
        }

        // Method and body.
        curl_off_t bodySize = -1;
        if (task->m_bodySource == URLSessionTask::BodySource::file) {
            state->uploadFile = std::fopen(task->m_uploadFile.c_str(), "rb");
            if (!state->uploadFile) {
                completeTask(task, std::nullopt,
                             URLError::make(URLError::fileDoesNotExist, "cannot open upload file"));
                return nullptr;
            }
            std::error_code error;
            auto size = std::filesystem::file_size(task->m_uploadFile, error);
            bodySize = error ? -1 : static_cast<curl_off_t>(size);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &TransferState::onRead);
            curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
            curl_easy_setopt(easy, CURLOPT_READDATA, state.get());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
        } else {
            const Bytes* body = task->m_bodySource == URLSessionTask::BodySource::data ? &task->m_uploadData
                                : request.httpBody                                       ? &*request.httpBody
                                                                                         : nullptr;
            if (body && (method != "GET" && method != "HEAD")) {
                bodySize = static_cast<curl_off_t>(body->size());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
            } else if (method == "POST") {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            }
        }
        task->m_bytesExpectedToSend = bodySize < 0 ? 0 : bodySize;
        if (method == "HEAD")
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        else if (method != "GET" && method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        else if (method == "GET")
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        task->m_bytesExpectedToSend = 0;  // a plain transfer sends no body
    }

    // Headers. "Name;" sends an empty value; "Name:" removes one curl would add by itself.
    bool hasContentType = false;
    std::string line;
    for (const auto& [name, value] : request.headers.fields()) {
        if (HTTPHeaders::namesEqual(name, "Proxy-Authorization")) {
            if (viaProxy)
                state->proxyHeaders = curl_slist_append(state->proxyHeaders, (name + ": " + value).c_str());
            continue;  // never sent to the origin server
        }
        if (HTTPHeaders::namesEqual(name, "Content-Type"))
            hasContentType = true;
        line.assign(name);
        line.append(value.empty() ? ";" : ": ");
        line.append(value);
        state->headers = curl_slist_append(state->headers, line.c_str());
    }
    if (!hasContentType)
        state->headers = curl_slist_append(state->headers, "Content-Type:");
    state->headers = curl_slist_append(state->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->headers);
    if (state->proxyHeaders) {
        curl_easy_setopt(easy, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
        curl_easy_setopt(easy, CURLOPT_PROXYHEADER, state->proxyHeaders);
    } else if (!keepOptions && viaProxy && proxy->username && proxy->password) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy->username->c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy->password->c_str());
    }

    return state;
}

void URLSessionEngine::finishTransfer(void* easy, int curlCode)
{
    auto found = m_transfers.find(easy);
    if (found == m_transfers.end())
        return;
    std::unique_ptr<TransferState> state = std::move(found->second);
    m_transfers.erase(found);
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(easy));
    endTransfer(std::move(state), curlCode);
}

void URLSessionEngine::endTransfer(std::unique_ptr<TransferState> state, int curlCode)
{
    CURL* easy = state->easy;
    // The last bytes come before the end; a receiver that threw ends the transfer as a write error.
    if (!state->deliverReceived() && curlCode == CURLE_OK)
        curlCode = CURLE_WRITE_ERROR;

    bool cancelled = false;
    {
        MutexLock lock(state->task->m_mutex);
        cancelled = state->task->m_state == URLSessionTask::State::canceling;
    }
    std::optional<Error> error;
    if (curlCode != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        int code = URLError::codeForCurlResult(curlCode, osErrno);
        if (curlCode == CURLE_ABORTED_BY_CALLBACK)
            code = state->timedOut && !cancelled ? URLError::timedOut : URLError::cancelled;
        if (state->bodyTooLarge)
            code = URLError::dataLengthExceedsMaximum;
        bool trustRefused = curlCode == CURLE_PEER_FAILED_VERIFICATION || curlCode == CURLE_SSL_CONNECT_ERROR;
        if (state->credential && trustRefused) {
            // The server failed the check the delegate asked for: its challenge is cancelled.
            if (state->credential->evaluated)
                state->credential->evaluated(false);
            code = URLError::cancelled;
        }
        error = URLError::make(code, std::string("transfer failed: ") + curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    } else {
        if (!state->headersComplete)
            state->publishResponse();
        long connects = 0;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
        if (state->credential && state->credential->evaluated && connects > 0)
            state->credential->evaluated(true);
    }
    std::optional<Bytes> body;
    if (!error)
        body = std::move(state->body);
    URLSessionTaskPtr task = state->task;
    if (!state->ownsEasy)
        recycleHandle(easy, state->plain);  // before the completion, which may start the next request
    state.reset();
    completeTask(task, std::move(body), std::move(error));
}

void URLSessionEngine::completeTask(const URLSessionTaskPtr& task, std::optional<Bytes> body, std::optional<Error> error)
{
    {
        MutexLock lock(task->m_mutex);
        if (task->m_state == URLSessionTask::State::completed)
            return;
        task->m_state = URLSessionTask::State::completed;
    }
    {
        MutexLock lock(m_mutex);
        m_liveTasks.erase(task->taskIdentifier());
    }
    // A completion that throws is reported and the engine goes on with the other transfers.
    try {
        if (task->m_completion) {
            auto completion = std::move(task->m_completion);
            task->m_completion = nullptr;
            completion(error ? std::nullopt : std::move(body), task->response(), std::move(error));
        } else if (m_delegate) {
            m_delegate->didCompleteWithError(*task, error);
        }
    } catch (...) {
        DispatchQueue::reportUncaughtError(kEngineLabel, std::current_exception());
    }
}

// URLSessionTask

URLSessionTask::URLSessionTask(std::uint64_t identifier, URLRequest request, std::weak_ptr<URLSessionEngine> engine)
    : m_identifier(identifier), m_request(std::move(request)), m_engine(std::move(engine))
{
}

URLSessionTask::~URLSessionTask() = default;

void URLSessionTask::resume()
{
    {
        MutexLock lock(m_mutex);
        if (m_state != State::suspended)
            return;
        m_state = State::running;
    }
    if (auto engine = m_engine.lock())
        engine->enqueue(shared_from_this());
}

void URLSessionTask::resumeOnCallingThread()
{
    {
        MutexLock lock(m_mutex);
        if (m_state != State::suspended)
            return;
        m_state = State::running;
    }
    if (auto engine = m_engine.lock()) {
        engine->performOnCallingThread(shared_from_this());
        return;
    }
    // The session is gone: the caller still hears of the task before this returns.
    DataCompletion completion;
    {
        MutexLock lock(m_mutex);
        m_state = State::completed;
        completion = std::move(m_completion);
        m_completion = nullptr;
    }
    if (completion)
        completion(std::nullopt, nullptr, URLError::make(URLError::cancelled, "session was invalidated"));
}

void URLSessionTask::cancel() { cancel(kAnswerAfterCancelTimeout); }

void URLSessionTask::cancelAwaitingAnswer()
{
    cancel(std::max<std::chrono::milliseconds>(m_request.timeoutInterval, kAnswerAfterCancelTimeout));
}

void URLSessionTask::cancel(std::chrono::milliseconds answerWait)
{
    bool wasSuspended = false;
    {
        MutexLock lock(m_mutex);
        if (m_state == State::completed)
            return;
        if (m_state == State::canceling) {
            // A shorter wait than the first cancel gave: the engine ends the transfer by then.
            auto end = std::chrono::steady_clock::now() + answerWait;
            if (answerWait >= m_answerWait || (m_answerWaitEnd && *m_answerWaitEnd <= end))
                return;
            m_answerWaitEnd = end;
        } else {
            wasSuspended = m_state == State::suspended;
            m_state = State::canceling;
            m_answerWait = answerWait;
        }
    }
    auto engine = m_engine.lock();
    if (!engine)
        return;
    if (wasSuspended)
        engine->enqueue(shared_from_this());  // completes at once as cancelled
    else
        engine->cancel(shared_from_this());
}

bool URLSessionTask::isRead() const
{
    const auto& method = m_request.httpMethod;
    return m_bodySource == BodySource::none && (method == "GET" || method == "HEAD");
}

URLSessionTask::State URLSessionTask::state() const
{
    MutexLock lock(m_mutex);
    return m_state;
}

std::shared_ptr<const URLResponse> URLSessionTask::response() const
{
    MutexLock lock(m_mutex);
    return m_response;
}

TransferProgress URLSessionTask::progress() const
{
    return {m_bytesExpectedToReceive.load(), m_bytesReceived.load()};
}

// URLSession

namespace {
std::atomic<std::uint64_t> nextTaskIdentifier{1};
}

URLSession::URLSession(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate)
    : m_configuration(std::move(configuration)), m_delegate(std::move(delegate))
{
    m_engine = std::make_shared<URLSessionEngine>(m_configuration, m_delegate);
    m_engine->start();
}

void URLSession::cancelReadsInProcess() { URLSessionEngine::cancelReadsInProcess(); }

URLSession::~URLSession()
{
    m_engine->invalidate();
}

URLSessionTaskPtr URLSession::makeTask(URLRequest request)
{
    return URLSessionTaskPtr(new URLSessionTask(nextTaskIdentifier++, std::move(request), m_engine));
}

URLSessionTaskPtr URLSession::dataTask(URLRequest request, URLSessionTask::DataCompletion completion)
{
    auto task = makeTask(std::move(request));
    task->m_completion = std::move(completion);
    return task;
}

URLSessionTaskPtr URLSession::dataTask(URLRequest request)
{
    return makeTask(std::move(request));
}

URLSessionTaskPtr URLSession::uploadTask(URLRequest request, std::filesystem::path file)
{
    auto task = makeTask(std::move(request));
    task->m_bodySource = URLSessionTask::BodySource::file;
    task->m_uploadFile = std::move(file);
    return task;
}

URLSessionTaskPtr URLSession::uploadTask(URLRequest request, Bytes data)
{
    auto task = makeTask(std::move(request));
    task->m_bodySource = URLSessionTask::BodySource::data;
    task->m_uploadData = std::move(data);
    return task;
}
