/*
 * Runs a cloud service inside the test process: start() indexes a folder on disk, installs the
 * routes and hands a real HTTP server to its own thread, and the destructor takes it all down
 * again. The server's threads and the test's threads meet in one State object, whose mutex guards
 * the index, faults, tokens and request records. Helpers ending in "Locked" expect the caller to
 * hold that mutex, while the two waiting helpers take it themselves. One condition variable
 * carries the news that a request is held, released or that the server is stopping.
 */
#include "tests/support/FakeCloud/FakeCloud.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

// Headers are searched in the order they were kept and the first match wins. A header sent with an
// empty value gives "", which differs from the nullopt of an absent one.
std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    auto equal = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& [key, value] : headers)
        if (equal(key, name))
            return value;
    return std::nullopt;
}

namespace {
// The key under which the service compares names: lower case, then canonical composition.
std::string nameKey(std::string_view name)
{
    // Composition leaves pure ASCII unchanged, so such names need lower-casing alone and skip the
    // conversion to UTF-16.
    bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string key(name);
        // The cast to unsigned char matters in general: std::tolower is undefined for negative
        // values other than EOF, and char may be signed.
        for (auto& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    // The root locale keeps the key independent of the machine's language settings; under Turkish
    // rules, "I" would not become "i".
    text.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot supply or apply the normalizer, the key stays lower-cased but not composed.
    // Normally "E" followed by U+0301 becomes "e" with U+0301 and then the single character
    // U+00E9, so both spellings of the letter share one key.
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(text, status);
        if (U_SUCCESS(status))
            text = composed;
    }
    std::string key;
    text.toUTF8String(key);
    return key;
}

// Tries the cheapest test first: equal bytes, then an ASCII comparison that allocates nothing,
// then full keys. The keys are needed even when just one name is ASCII, since the Kelvin sign
// U+212A lower-cases to a plain "k".
bool sameName(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                 std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    return nameKey(a) == nameKey(b);
}
}  // namespace

// Maps a path to the spelling the index already uses, one component at a time. With "/Docs" in the
// index and nothing like "new.txt" in it, "/docs/new.txt" becomes "/Docs/new.txt": the existing
// folder's spelling is taken over, the unknown rest stays as written. Repeated and trailing
// slashes vanish on this route, and a path with no components gives "/".
std::string FakeCloud::State::resolvedLocked(const std::string& path) const
{
    if (index.contains(path))
        return path;
    std::string resolved;  // the spelling so far, without a trailing "/"
    bool known = true;     // whether every component so far names an item
    std::size_t start = 0;
    while (start < path.size()) {
        if (path[start] == '/') {
            ++start;
            continue;
        }
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string_view name(path.data() + start, end - start);
        std::string exact = resolved + "/" + std::string(name);
        std::string next = exact;
        // Once a component is unknown nothing below it can be in the index, so the remaining
        // components are appended without further lookups or scans.
        if (known && !index.contains(exact)) {
            known = false;
            // A scan of the folder's children: only when no item has this exact spelling.
            const std::string prefix = resolved + "/";
            // The index is sorted, so everything below the folder lies in one run starting at the
            // prefix. The prefix ends in "/" so that a scan of "/a" does not take in "/ab".
            for (auto it = index.lower_bound(prefix); it != index.end() && it->first.starts_with(prefix); ++it) {
                std::string_view child = std::string_view(it->first).substr(prefix.size());
                // The run also holds deeper descendants; a "/" in the remainder marks those and
                // they are passed over. If several children differ only in case, the first in
                // index order is taken.
                if (child.find('/') == std::string_view::npos && sameName(child, name)) {
                    next = it->first;
                    known = true;
                    break;
                }
            }
        }
        resolved = std::move(next);
        start = end;
    }
    return resolved.empty() ? std::string("/") : resolved;
}

// Turns "/a/b" into root/a/b and "/" into the root itself.
std::filesystem::path FakeCloud::State::diskPath(const std::string& cloudPath) const
{
    std::filesystem::path result = options.root;
    std::string relative = cloudPath;
    // The leading slashes must go, because appending an absolute path with operator/= would
    // replace the root instead of extending it.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    if (!relative.empty())
        result /= relative;
    return result;
}

// Rebuilds the whole index from disk. Every item gets a new entry id, also when nothing about it
// changed, and the counter runs on across scans so that an old id is not handed out again here.
// Whatever else the old index entries held is dropped with them.
void FakeCloud::State::rescanLocked()
{
    index.clear();
    index["/"] = Item{true, std::to_string(nextEntryId++), 0, 0, std::nullopt, std::nullopt};
    std::error_code error;
    // A root that cannot be opened yields the end iterator at once, leaving an index with just
    // "/". An error while advancing ends the walk too, and the items found until then stay.
    for (auto it = std::filesystem::recursive_directory_iterator(options.root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::string cloudPath = "/";
        cloudPath.append(std::filesystem::relative(it->path(), options.root).generic_string());
        Item item;
        item.isFolder = it->is_directory();
        item.entryId = std::to_string(nextEntryId++);
        if (!item.isFolder)
            item.size = it->file_size(error);
        auto time = std::filesystem::last_write_time(it->path(), error);
        // Converted from the file clock to the system clock and cut to whole seconds since the
        // Unix epoch: 1.9 s is stored as 1.
        item.modified = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::file_clock::to_sys(time).time_since_epoch())
                            .count();
        index[cloudPath] = item;
    }
}

// Finds the first fault, in the order they were added, that fits the method, path and headers, and
// uses up one of its hits. An earlier broad fault therefore hides a later narrow one.
std::optional<Fault> FakeCloud::State::takeFaultLocked(const std::string& method, const std::string& path,
                                                       const httplib::Request& request)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!it->method.empty() && it->method != method)
            continue;
        bool matches = !it->path.empty() && it->path.back() == '*'
                           ? path.starts_with(std::string_view(it->path).substr(0, it->path.size() - 1))
                           : path == it->path;
        for (const auto& [name, value] : it->requestHeaders)
            matches = matches && request.has_header(name) && request.get_header_value(name) == value;
        if (!matches)
            continue;
        // Copied before the count is touched, since the erase below destroys the original. With
        // times = 2, the first hit leaves 1 and the second removes the fault; a negative count is
        // never lowered, so the fault stays.
        Fault fault = *it;
        if (it->times > 0 && --it->times == 0)
            faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

// Returns true when the full delay passed and false as soon as the server is stopping, so a long
// delay does not hold up the destructor. It locks the mutex itself and must be called without it.
bool FakeCloud::State::sleepUnlessStopping(std::chrono::milliseconds delay)
{
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, delay, [&] { return stopping; });
}

// Parks the calling thread until a release of all, a release of this one number, the end of the
// time limit or the stop. The wait gives up the mutex, so other requests go on meanwhile. The
// result is false only when the server is stopping; a time limit that ran out counts as let go. A
// limit of 0 means no limit.
bool FakeCloud::State::holdUntilReleased(RecordedRequest request, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex);
    auto number = nextHold++;
    // Comparing with the count at entry ties the request to later releases only: one that arrives
    // when the count is 3 waits for it to change, and earlier releases do not let it through.
    auto releasesBefore = releases;
    heldRequests.emplace(number, std::move(request));
    // Wakes waitForHeldRequests(), whose condition is the number of entries just increased.
    changed.notify_all();
    auto released = [&] { return stopping || releases != releasesBefore || releasedHolds.contains(number); };
    if (limit.count() > 0)
        changed.wait_for(lock, limit, released);
    else
        changed.wait(lock, released);
    // Both entries are removed whichever way the wait ended, so that the request no longer shows
    // as held and its number does not linger among the released ones.
    heldRequests.erase(number);
    releasedHolds.erase(number);
    return !stopping;
}

// The counter keeps secrets within one run apart, and the random part makes a clash between runs
// unlikely. With the prefix "at-" and the counter at 7, the result is "at-7-" and a random number.
std::string FakeCloud::State::newSecretLocked(const std::string& prefix)
{
    std::string secret = prefix;
    secret.append(std::to_string(nextSecret++)).append("-").append(std::to_string(std::random_device{}()));
    return secret;
}

// Sets up everything that can fail before the listening thread exists, as far as possible, so that
// an early return merely destroys the state. The port is bound before the thread starts and is
// known by the time the caller gets the cloud.
std::expected<std::unique_ptr<FakeCloud>, std::string> FakeCloud::start(Options options)
{
    auto state = std::make_unique<State>();
    std::error_code error;
    std::filesystem::create_directories(options.root, error);
    // The folder itself is tested rather than the error code, which also rejects a root that
    // exists but is a plain file.
    if (!std::filesystem::is_directory(options.root))
        return std::unexpected(std::string("cannot use the folder given as the cloud's root"));
    // Links and relative parts are resolved once here, so root() may return a different spelling
    // from the one the test passed in.
    options.root = std::filesystem::canonical(options.root);
    state->options = options;
    state->tls = !options.certificateFile.empty() && !options.privateKeyFile.empty();
    if (state->tls) {
        auto server = std::make_unique<httplib::SSLServer>(options.certificateFile.c_str(), options.privateKeyFile.c_str());
        if (!server->is_valid())
            return std::unexpected("the TLS certificate or key cannot be used");
        state->server = std::move(server);
    } else {
        state->server = std::make_unique<httplib::Server>();
    }
    // The library closes a connection after a set number of requests; the high count lets a client
    // keep one connection through a long run. The payload limit below is lifted so that large
    // uploads are not refused.
    state->server->set_keep_alive_max_count(100000);
    state->server->set_keep_alive_timeout(options.keepAliveTimeout.count());
    state->server->set_payload_max_length(std::numeric_limits<size_t>::max());
    state->server->set_tcp_nodelay(options.tcpNoDelay);
    // The library compresses an answer with Brotli at its slowest setting whenever the client accepts it,
    // which takes a millisecond or two even for a small JSON answer; a service compresses its dynamic
    // answers with a fast setting. Such a client gets gzip here instead. (The request is the server's
    // own, not const; only its handlers see it as const.)
    state->server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        auto& headers = const_cast<httplib::Request&>(request).headers;
        if (auto found = headers.find("Accept-Encoding"); found != headers.end()) {
            std::string accepted;
            // Rebuilds the list without Brotli: "gzip, deflate, br" becomes "gzip, deflate".
            // Without a further comma, end is clipped to the length, and the step to end + 1 then
            // finishes the loop.
            for (std::size_t start = 0; start <= found->second.size();) {
                auto end = std::min(found->second.find(',', start), found->second.size());
                std::string token = found->second.substr(start, end - start);
                token.erase(0, token.find_first_not_of(' '));
                if (!token.empty() && token.substr(0, 2) != "br")
                    accepted += (accepted.empty() ? "" : ", ") + token;
                start = end + 1;
            }
            found->second = accepted;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (!options.requestLogFile.empty()) {
        int fd = ::open(options.requestLogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return std::unexpected("cannot open the request log " + options.requestLogFile.string());
        // The logger is kept as a copyable function, so its copies share one descriptor, which is
        // closed when the last of them goes away.
        auto descriptor = std::shared_ptr<int>(new int(fd), [](int* p) {
            ::close(*p);
            delete p;
        });
        // Called once the answer was written. A ranged download sends the request's (clamped) ranges.
        state->server->set_logger([descriptor](const httplib::Request& request, const httplib::Response& response) {
            // The bytes sent depend on the kind of answer: a plain body has its size, a streamed
            // one without a known length gets "-", a full stream its length, and a partial one the
            // sum of its ranges.
            std::string sent;
            if (!response.content_provider_) {
                sent = std::to_string(response.body.size());
            } else if (response.content_length_ == 0) {
                sent = "-";
            } else if (request.ranges.empty() || response.status != 206) {
                sent = std::to_string(response.content_length_);
            } else {
                std::uint64_t total = 0;
                // Both ends of a range are inclusive, hence the + 1: 0-99 counts as 100 bytes.
                for (auto [first, last] : request.ranges)
                    total += static_cast<std::uint64_t>(last - first + 1);
                sent = std::to_string(total);
            }
            std::string range = request.get_header_value("Range");
            // A body read while it arrived (the chunks of a chunked upload) is not kept in the request: its
            // length is what the request announced.
            std::string received = std::to_string(request.body.size());
            if (request.body.empty() && request.has_header("Content-Length"))
                received = request.get_header_value("Content-Length");
            std::string line = request.method + "\t" + request.path + "\t" + (range.empty() ? "-" : range) + "\t" +
                               received + "\t" + std::to_string(response.status) + "\t" +
                               sent + "\n";
            // One write per line: lines from concurrent requests do not interleave.
            [[maybe_unused]] ssize_t written = ::write(*descriptor, line.data(), line.size());
        });
    }
    {
        std::lock_guard lock(state->mutex);
        state->rescanLocked();
    }
    // The library tries a method's handlers in the order they were added, so where patterns
    // overlap, the routes installed earlier win.
    state->installLinkRoutes();
    state->installThumbnailRoutes();
    state->installRoutes();
    state->startEventSocket();
    if (!state->eventSocket)
        return std::unexpected(std::string("cannot start the event socket"));
    if (options.port == 0)
        state->port = state->server->bind_to_any_port("127.0.0.1");
    else
        state->port = state->server->bind_to_port("127.0.0.1", options.port) ? options.port : -1;
    if (state->port <= 0)
        return std::unexpected("cannot listen on 127.0.0.1");
    // The thread keeps the bare address, which stays valid when the owning pointer moves into the
    // FakeCloud below.
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->server->listen_after_bind(); });
    // The server's stop() does nothing until its loop runs: a fake stopped before then would leave the
    // loop blocked in accept() for good. Wait (bounded) until it runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!state->server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!state->server->is_running()) {
        // Its loop may still start and use the state: keep the state alive (leaked) rather than free it
        // under a running thread.
        state->thread.detach();
        (void)state.release();
        return std::unexpected(std::string("the server did not start listening"));
    }
    // The constructor is private, so std::make_unique cannot call it. From here on the destructor
    // cleans up, also when the folder watch fails and the cloud is dropped on return.
    auto cloud = std::unique_ptr<FakeCloud>(new FakeCloud(std::move(state)));
    if (options.watchRoot && !cloud->m_state->startFolderWatch())
        return std::unexpected(std::string("cannot watch the folder given as the cloud's root"));
    return cloud;
}

FakeCloud::FakeCloud(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// The stopping flag comes first: handlers waiting in a hold or a delay must return, or the
// server's loop would wait for them and the join at the end would hang. The state is freed only
// after that join.
FakeCloud::~FakeCloud()
{
    {
        // Setting the flag under the mutex means that a waiter cannot check its condition, miss
        // the change and then sleep through the notification.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    m_state->stopAppliance();
    m_state->stopFolderWatch();
    m_state->eventSocket.reset();
    m_state->server->stop();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

std::string FakeCloud::baseURL() const
{
    std::string url = m_state->tls ? "https" : "http";
    url.append("://127.0.0.1:").append(std::to_string(m_state->port));
    return url;
}

int FakeCloud::port() const { return m_state->port; }

const std::filesystem::path& FakeCloud::root() const { return m_state->options.root; }

void FakeCloud::addFault(Fault fault)
{
    std::lock_guard lock(m_state->mutex);
    m_state->faults.push_back(std::move(fault));
}

// Requests already held stay held, since their wait looks at releases and the stop, not at the
// list of faults.
void FakeCloud::clearFaults()
{
    std::lock_guard lock(m_state->mutex);
    m_state->faults.clear();
}

std::vector<RecordedRequest> FakeCloud::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

std::vector<RecordedRequest> FakeCloud::requestsTo(const std::string& path, const std::string& method) const
{
    std::vector<RecordedRequest> found;
    std::lock_guard lock(m_state->mutex);
    for (const auto& request : m_state->requests)
        if (request.path == path && (method.empty() || request.method == method))
            found.push_back(request);
    return found;
}

void FakeCloud::clearRequests()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

std::vector<RecordedRequest> FakeCloud::heldRequests() const
{
    std::lock_guard lock(m_state->mutex);
    std::vector<RecordedRequest> held;
    for (const auto& [number, request] : m_state->heldRequests)
        held.push_back(request);
    return held;
}

// The condition is tested before waiting, so the call returns at once when enough requests are
// held already.
bool FakeCloud::waitForHeldRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [&] { return m_state->heldRequests.size() >= count; });
}

void FakeCloud::releaseHeldRequests()
{
    {
        std::lock_guard lock(m_state->mutex);
        // A count rather than a flag: it needs no resetting, and a request that arrives afterwards
        // is held anew.
        ++m_state->releases;
    }
    m_state->changed.notify_all();
}

// Works from a snapshot of the held numbers, so requests that arrive during the call are left
// alone. The same seed and number of requests give the same shuffle with the same standard
// library.
std::vector<RecordedRequest> FakeCloud::releaseHeldRequestsOutOfOrder(std::uint64_t seed, std::chrono::milliseconds gap)
{
    std::vector<std::uint64_t> numbers;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& [number, request] : m_state->heldRequests)
            numbers.push_back(number);
    }
    std::mt19937_64 random(seed);
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::vector<RecordedRequest> released;
    for (size_t index = 0; index < numbers.size(); ++index) {
        // The gap comes before each request but the first: three requests 50 ms apart go at about
        // 0, 50 and 100 ms. The mutex is free here, as the sleep takes it itself. A stop ends the
        // loop early and the list is shorter.
        if (index > 0 && !m_state->sleepUnlessStopping(gap))
            break;
        {
            std::lock_guard lock(m_state->mutex);
            auto held = m_state->heldRequests.find(numbers[index]);
            if (held == m_state->heldRequests.end())
                continue;  // let go meanwhile (its own time limit, a release of all)
            // Copied while the entry still exists; the woken handler erases it from the held
            // requests.
            released.push_back(held->second);
            m_state->releasedHolds.insert(numbers[index]);
        }
        m_state->changed.notify_all();
    }
    return released;
}

std::uint64_t FakeCloud::changeRequestCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->changeRequests;
}

// Counts the requests kept at the moment, so after clearRequests() the count starts again from
// zero.
bool FakeCloud::waitForRequestCount(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [&] { return m_state->requests.size() >= count; });
}

// Adding a name that exists replaces its password and id.
void FakeCloud::addUser(const std::string& username, const std::string& password, long userId)
{
    std::lock_guard lock(m_state->mutex);
    m_state->users[username] = {password, userId};
}

std::string FakeCloud::issueAccessToken(const std::string& username)
{
    std::lock_guard lock(m_state->mutex);
    std::string token = m_state->newSecretLocked("at-");
    m_state->accessTokens[token] = username;
    return token;
}

bool FakeCloud::isAccessTokenValid(const std::string& token) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->accessTokens.contains(token);
}

std::map<std::string, std::string> FakeCloud::acceptedAccessTokens() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->accessTokens;
}

void FakeCloud::acceptAccessToken(const std::string& token, const std::string& username)
{
    std::lock_guard lock(m_state->mutex);
    m_state->accessTokens[token] = username;
}

void FakeCloud::setCloudConfiguration(nlohmann::json configuration)
{
    std::lock_guard lock(m_state->mutex);
    m_state->cloudConfiguration = std::move(configuration);
}

std::map<std::string, nlohmann::json> FakeCloud::trackedDevices() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->devices;
}

// Replaces the device's earlier actions rather than adding to them.
void FakeCloud::setRemoteActions(const std::string& deviceId, nlohmann::json actions)
{
    std::lock_guard lock(m_state->mutex);
    m_state->remoteActions[deviceId] = std::move(actions);
}

void FakeCloud::rescan()
{
    std::lock_guard lock(m_state->mutex);
    m_state->rescanLocked();
}

// Restores the old id only for a path that exists before and after the scan with the same kind. An
// item "7" renumbered to "12" is set back to "7", whereas a file replaced by a folder keeps its
// new id. The paths must be spelled as in the index; unknown ones are ignored.
void FakeCloud::rescanKeepingEntryIds(const std::set<std::string>& paths)
{
    std::lock_guard lock(m_state->mutex);
    // A full copy is needed, because the rescan clears the index before filling it. Holding the
    // mutex throughout keeps other threads from seeing the temporary ids.
    auto before = m_state->index;
    m_state->rescanLocked();
    for (const auto& path : paths) {
        auto known = before.find(path);
        auto now = m_state->index.find(path);
        if (known != before.end() && now != m_state->index.end() && known->second.isFolder == now->second.isFolder)
            now->second.entryId = known->second.entryId;
    }
}

}  // namespace fakecloud
