// The endpoints of the fake cloud: one dispatcher over the decoded path, after recording the request
// and applying any injected fault.
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/ssl.h>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {
namespace {
// Serves the fake cloud's HTTP requests from an index of items under one mutex and the files on
// disk behind it. installRoutes sends requests to handle, which records them if asked to, takes a
// matching fault and calls serve; serve applies the fault, checks the access token and tries the
// route groups in order until one answers, with 404 at the end. Downloads are streamed by a reader
// that runs after serve returned, for large bodies through PieceReader. Chunked uploads pass
// receiveHashing first, then handleChunkedUpload, which keeps a session per upload until its last
// chunk.
constexpr size_t kReadChunk = 1 << 20;  // bytes read from disk per provider call
constexpr size_t kReadAhead = 8 << 20;  // bytes of a download asked of the disk ahead of the one sent
constexpr size_t kReadAheadFrom = 4 << 20;  // bodies from this size on are read on a thread of their own
constexpr size_t kPiecesAhead = 4;          // pieces of kReadChunk such a thread keeps ready

// The disk reads the next blocks of a file read in order up to `end`, now at `next`, while the part
// before is sent, as a file server streams a file: asked for in large steps (each advice walks the pages
// it names) once the part asked for before (up to `advised`) is half used.
void adviseAhead(int descriptor, size_t next, size_t end, size_t& advised)
{
    // With a 64 MiB file and nothing advised, next = 0 asks for 0 to 8 MiB. At next = 4 MiB the
    // advice still reaches 4 MiB ahead and nothing is done; at 5 MiB it does not, and 8 to 13 MiB
    // are asked for. Once `advised` reaches `end`, no more advice is given.
    if (next >= end || advised >= std::min(end, next + kReadAhead / 2))
        return;
    const size_t from = std::max(advised, next);
    advised = std::min(end, next + kReadAhead);
    (void)::posix_fadvise(descriptor, static_cast<off_t>(from), static_cast<off_t>(advised - from), POSIX_FADV_WILLNEED);
}

// Reads a part of a file in order, in pieces of kReadChunk, on a thread of its own that keeps up to
// kPiecesAhead of them ready: the disk's reads and the copies out of the page cache overlap the
// encryption and sending of the pieces before them (as a file server's I/O threads feed its network
// threads), so that one download is bounded by its connection, not by the disk in between.
class PieceReader {
public:
    // The descriptor is borrowed: the caller keeps it open until the destructor has joined the
    // thread. The thread starts in the initialiser list, so it may run before the constructor's
    // body does.
    PieceReader(int descriptor, size_t offset, size_t length)
        : m_descriptor(descriptor), m_offset(offset), m_end(offset + length), m_thread([this] { run(); })
    {
    }
    // Runs also when a download ends early because a write to the client failed. run looks at
    // m_stopping before each piece, so the join waits for no more than the read in progress.
    ~PieceReader()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        // run may be waiting for room with kPiecesAhead pieces ready; without this wake the join
        // would not return.
        m_changed.notify_all();
        m_thread.join();
    }
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    // The next piece in file order; empty at the end and after a failed read.
    std::string next()
    {
        std::unique_lock lock(m_mutex);
        // Pieces read before a failure are still handed out: the empty answer comes when m_ready
        // is used up and m_finished is set.
        m_changed.wait(lock, [&] { return !m_ready.empty() || m_finished; });
        if (m_ready.empty())
            return {};
        std::string piece = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        // There is room for another piece now, which run may be waiting for. One condition
        // variable serves both directions, hence notify_all.
        m_changed.notify_all();
        return piece;
    }
    // A piece sent: its memory holds a later one.
    void recycle(std::string piece)
    {
        // No notification is needed: run takes a spare piece when there is one and allocates
        // otherwise, it does not wait for one.
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(piece));
    }

private:
    void run()
    {
        size_t position = m_offset;
        size_t advised = m_offset;
        while (position < m_end) {
            std::string piece;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stopping || m_ready.size() < kPiecesAhead; });
                if (m_stopping)
                    break;
                // A new string is allocated just when no spare is left, that is with at most three
                // pieces ready and one being sent. So a download keeps at most five pieces, 5 MiB,
                // however large the file is.
                if (!m_spare.empty()) {
                    piece = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            ssize_t got = -1;
            // resize_and_overwrite gives room without filling it with zeros first, and the
            // string's length becomes what pread returned: a short read makes a short piece. pread
            // names its position, so the descriptor's own file offset is neither used nor moved.
            piece.resize_and_overwrite(std::min(kReadChunk, m_end - position), [&](char* bytes, size_t length) {
                got = ::pread(m_descriptor, bytes, length, static_cast<off_t>(position));
                return got > 0 ? static_cast<size_t>(got) : size_t{0};
            });
            // An error, or a file that became shorter since its size was taken. The loop ends, and
            // next answers an empty piece once the ready ones are used, which the download takes
            // as a failure.
            if (got <= 0)
                break;
            position += static_cast<size_t>(got);
            adviseAhead(m_descriptor, position, m_end, advised);
            {
                // Just the hand-over is locked; the read above ran without the mutex, so next can
                // take earlier pieces meanwhile.
                std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(piece));
            }
            m_changed.notify_all();
        }
        {
            std::lock_guard lock(m_mutex);
            // Reached from the end of the part, from a failed read and from a stop. Without it
            // next would wait for ever once m_ready is empty.
            m_finished = true;
        }
        m_changed.notify_all();
    }

    const int m_descriptor;
    const size_t m_offset;
    const size_t m_end;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_ready;   // read, not yet sent
    std::vector<std::string> m_spare;  // sent, their memory kept for the next reads
    bool m_stopping = false;
    bool m_finished = false;
    std::thread m_thread;  // last: it uses the members above
};

void sendJSON(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// "/a/b" gives "/a", "/a" gives "/", and "/" gives itself, so a walk upwards must test for the
// root to end.
std::string parentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    // Without a slash rfind answers npos, and npos + 1 is 0: the whole text is the name. "/" gives
    // an empty name.
    return path.substr(path.rfind('/') + 1);
}

// Makes the form of path the index uses as its keys: "docs/" becomes "/docs", and both "" and "/"
// become "/". Repeated slashes inside the path stay as they are.
std::string normalised(std::string path)
{
    if (path.empty() || path[0] != '/')
        path.insert(path.begin(), '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string rfc1123(std::int64_t seconds)
{
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // The variant that writes into the caller's struct, because requests are served on several
    // threads and gmtime shares one static result.
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The modification time an upload names in its "Last-Modified" header (the service lists it as the
// file's), if any.
std::optional<std::int64_t> uploadedModification(const httplib::Request& request)
{
    // An absent header reads as an empty text. A date in another format gives no value too, and
    // the listing then falls back on the time of the upload.
    const auto text = request.get_header_value("Last-Modified");
    std::tm parts{};
    if (text.empty() || !::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts))
        return std::nullopt;
    // timegm reads the parts as UTC, as the header means them; mktime would shift them by the
    // machine's time zone.
    return static_cast<std::int64_t>(::timegm(&parts));
}

// The common form of an item in answers. The listing's ETag is a hash over these objects, so a
// field added here takes part in deciding whether a listing counts as changed.
nlohmann::json itemJSON(const std::string& path, const Item& item)
{
    nlohmann::json json = {{"name", path == "/" ? "" : nameOf(path)},
                           {"path", path},
                           {"type", item.isFolder ? "folder" : "file"},  // as the service spells them
                           {"size", item.size},
                           {"lastModified", item.modified},
                           {"entryId", item.entryId}};
    // An item without a lock has no "lock" key at all, not a null one.
    if (item.lock)
        json["lock"] = {{"lockedBy", item.lock->owner}, {"applications", item.lock->applications}};
    return json;
}

// The item after an upload, with the upload engine's fields ("entry_id", "group_id") besides the item's.
nlohmann::json uploadReplyJSON(const std::string& path, const Item& item)
{
    nlohmann::json json = itemJSON(path, item);
    json["entry_id"] = item.entryId;
    json["group_id"] = "g" + item.entryId;
    return json;
}

// An empty body counts as an empty object, so callers read their defaults from it; no value means
// that the text did not parse. The result can be JSON other than an object, such as an array.
std::optional<nlohmann::json> jsonBody(const httplib::Request& request)
{
    if (request.body.empty())
        return nlohmann::json::object();
    try {
        return nlohmann::json::parse(request.body);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Decodes up to the first character outside the alphabet, which is the "=" padding in usual input,
// and returns what it had by then.
std::string base64Decoded(const std::string& text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // `bits` is the number of bits beyond a full byte, starting a byte short. For "TWFu": after T
    // it is -2; after W it is 4, so 1238 >> 4 = 77, "M", goes out and it falls to -4; F brings it
    // to 2 and gives "a", u brings it to 0 and gives "n".
    int value = 0, bits = -8;
    for (char c : text) {
        size_t position = kAlphabet.find(c);
        if (position == std::string::npos)
            break;
        value = (value << 6) + static_cast<int>(position);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// The paths served without an access token although authorization is required: sign-in itself and
// what a client asks before it, besides those named below. It expects the path after handle has
// taken off a leading "/v5".
bool isPublicPath(const std::string& path)
{
    return path.starts_with("/orvaneoauth/") || path == "/userDomainsList.do" ||
           path.starts_with("/rest/public/1.0/users/") || path == "/samlrequest/outlook" || path == "/tslv" ||
           path == "/rest/public/2.0/tfa/preAuth" || path == "/resetpassword/generateForgotPasswordEmail" ||
           // The support-log service checks its own support tokens.
           path == "/uploadClientLog" || path == "/rest/public/1.0/ClientSupportIssue/sendMailToSupport" ||
           // The health-check ping is a static file.
           path == kPingPath;
}

// The checksum of the body of the chunk request this thread serves, worked out while the body arrived;
// none when it was not.
thread_local const std::string* t_receivedBodyChecksum = nullptr;

std::string hexOf(const unsigned char* bytes, unsigned int length)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first: 0xAF becomes "af".
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 15]);
    }
    return text;
}

// Receives a request body into `body` while a second thread works out its SHA-512 from the bytes that
// have arrived, as a service checks a chunk while it comes in: the checksum is ready with the last byte
// instead of one pass over the whole chunk later. Only for a body of a stated length (else it is just
// received); `checksum` is set when the body arrived whole. False when the connection failed.
bool receiveHashing(const httplib::Request& request, const httplib::ContentReader& reader, std::string& body,
                    std::optional<std::string>& checksum)
{
    std::size_t length = 0;
    try {
        // Without a stated length the buffer could grow and move while the hashing thread reads
        // it, so the body is just appended and `checksum` stays unset.
        if (!request.has_header("Content-Length"))
            return reader([&](const char* data, std::size_t size) { body.append(data, size); return true; });
        // A length that is not a number, or is too large for the type, throws and ends as a failed
        // receive.
        length = std::stoull(request.get_header_value("Content-Length"));
    } catch (...) {
        return false;
    }
    constexpr std::size_t kHashStep = 1 << 20;  // the hashing thread is woken per this many bytes
    // Sized before the thread starts: from here on the buffer must not be reallocated, since one
    // thread copies into it while the other reads from it.
    body.resize(length);
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t received = 0;  // written by the receiving thread only; published under the mutex
    std::size_t published = 0;
    bool ended = false;
    // Owns the checksum until it is joined. It works on body bytes below `published`, which the
    // receiving side does not write again, so the hashing itself needs no lock.
    std::thread hasher([&] {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_sha512(), nullptr);
        std::size_t hashed = 0;
        for (;;) {
            std::size_t upTo = 0;
            {
                std::unique_lock lock(mutex);
                // `ended` is part of the condition for a body that stops short or is empty:
                // nothing more would be published and the wait would not end.
                arrived.wait(lock, [&] { return published > hashed || ended; });
                upTo = published;
            }
            // Nothing new although woken: the body has ended and what arrived is hashed.
            if (upTo == hashed)
                break;
            EVP_DigestUpdate(context, body.data() + hashed, upTo - hashed);
            hashed = upTo;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(context, digest, &size);
        EVP_MD_CTX_free(context);
        // A body that stopped short leaves the checksum unset, so the digest of a part is not
        // taken for that of the chunk.
        if (hashed == length)
            checksum = hexOf(digest, size);
    });
    bool whole = reader([&](const char* data, std::size_t size) {
        // More data than was stated would run past the buffer. The test is written as a
        // subtraction because `received` is at most `length`, so it cannot wrap.
        if (size > length - received)
            return false;
        std::memcpy(body.data() + received, data, size);
        received += size;
        // Publishing per step keeps the lock and the wake rare although the data comes in small
        // parts. With a body of 2.5 MiB the hasher is woken soon after 1 MiB, after 2 MiB and at
        // the end.
        if (received - published >= kHashStep || received == length) {
            {
                std::lock_guard lock(mutex);
                published = received;
            }
            arrived.notify_one();
        }
        return true;
    });
    {
        std::lock_guard lock(mutex);
        // Publishes what is left below a full step and lets the hasher finish. This must come
        // before the join on failure as well, or the join would wait for ever.
        published = received, ended = true;
    }
    arrived.notify_one();
    hasher.join();
    // Cuts off the unfilled rest, so the body holds just the bytes that arrived.
    if (received != length) {
        body.resize(received);
        checksum.reset();
    }
    return whole;
}
}

void FakeCloud::State::installRoutes()
{
    // Captures the state by `this`, as the chunk handler below does: the state must outlive the
    // server's handling of requests.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    // Chunks of a chunked upload are checksummed while they arrive, then served as every request.
    server->Post(R"((/v5)?/api/v1/fs-content-chunked/[\s\S]*)",
                 [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
                     // A copy, because the library hands over a constant request whose body has
                     // not been read yet; the received body goes into the copy.
                     httplib::Request received = request;
                     std::optional<std::string> checksum;
                     // Such a request does not reach handle, so it is neither recorded nor given a
                     // fault.
                     if (!receiveHashing(request, reader, received.body, checksum)) {
                         response.status = 400;
                         return;
                     }
                     // Points into the local optional, which lives until handle has returned. With
                     // no checksum the null pointer makes handleChunkedUpload work it out from the
                     // body.
                     t_receivedBodyChecksum = checksum ? &*checksum : nullptr;
                     handle(received, response);
                     // The server's threads serve many requests; a pointer left behind would
                     // dangle and name another chunk's checksum.
                     t_receivedBodyChecksum = nullptr;
                 });
    // These come before the patterns for kAnyPath, since the library takes the first registered
    // handler that matches.
    installAnalyticsRoutes();
    installUpdateFeedRoutes();
    installCrashReportRoutes();
    server->Get(kAnyPath, handler);
    server->Post(kAnyPath, handler);
    server->Put(kAnyPath, handler);
    server->Delete(kAnyPath, handler);
    server->Options(kAnyPath, handler);
    server->Patch(kAnyPath, handler);
}

void FakeCloud::State::handle(const httplib::Request& request, httplib::Response& response)
{
    std::string path = request.path;
    // "/v5/api/v1/fs" and "/api/v1/fs" are one endpoint: routing and faults see the path without
    // the prefix, while the record keeps it as the client sent it.
    if (path.starts_with("/v5/"))
        path = path.substr(3);
    std::optional<Fault> fault;
    RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
    for (const auto& [key, value] : request.params)
        record.query.emplace(key, value);
    for (const auto& [key, value] : request.headers)
        record.headers.emplace_back(key, value);
    // Plain HTTP has no SSL object, and then the cipher's name stays empty.
    if (const SSL_CIPHER* cipher = request.ssl ? SSL_get_current_cipher(request.ssl) : nullptr)
        record.tlsCipher = SSL_CIPHER_get_name(cipher);
    {
        std::lock_guard lock(mutex);
        // Counted even when requests are not recorded.
        if (request.method != "GET" && request.method != "HEAD")
            ++changeRequests;
        if (options.recordRequests) {
            requests.push_back(record);
            // The body goes into the stored record alone. `record`, which a held answer uses
            // below, stays without it, and a large upload is copied just once.
            requests.back().body = request.body;
        }
        // Taken in the same locked step as the recording, so requests that arrive at once get
        // their faults in the order in which they are recorded.
        fault = takeFaultLocked(request.method, path, request);
    }
    // Wakes the tests that wait for a request to arrive, before it is served and perhaps held.
    changed.notify_all();
    serve(path, request, response, fault);
    // The answer is made and the state changed already, but the library sends nothing until handle
    // returns. An upload is thus in the index while its client still waits for the reply.
    if (fault && fault->answerDelay.count() > 0)
        (void)sleepUnlessStopping(fault->answerDelay);
    if (fault && fault->holdAnswer)
        (void)holdUntilReleased(std::move(record));
}

void FakeCloud::State::serve(const std::string& path, const httplib::Request& request, httplib::Response& response,
                             const std::optional<Fault>& fault)
{
    RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
    for (const auto& [key, value] : request.params)
        record.query.emplace(key, value);
    for (const auto& [key, value] : request.headers)
        record.headers.emplace_back(key, value);
    // Order matters: the holds and the delay come before a drop or a made-up status, so one fault
    // can combine them. A fault with neither of those two goes on to the real endpoint and can
    // still affect the download below.
    if (fault) {
        // False means that the wait did not end in a release, and the request is then left
        // unserved. `record` is moved at most once, because the second hold requires that the
        // first is not set.
        if (fault->hold && !holdUntilReleased(std::move(record)))
            return;
        if (!fault->hold && fault->holdFor.count() > 0 && !holdUntilReleased(std::move(record), fault->holdFor))
            return;
        if (fault->delay.count() > 0 && !sleepUnlessStopping(fault->delay))
            return;
        if (fault->dropConnection) {
            // Promise a body and close without sending it: the client sees the connection drop.
            response.status = 200;
            response.set_content_provider(
                1024, "application/octet-stream", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        // Status 0 stands for no made-up answer. Otherwise the endpoint is not reached and the
        // request changes nothing in the index.
        if (fault->status != 0) {
            response.status = fault->status;
            for (const auto& [name, value] : fault->headers)
                response.set_header(name, value);
            response.set_content(fault->body, fault->headers.contains("Content-Type") ? fault->headers.at("Content-Type")
                                                                                       : "application/json");
            return;
        }
    }
    bool ignoreRange = fault && fault->ignoreRange;

    std::string user;
    if (options.requireAuthorization && !isPublicPath(path)) {
        static const std::regex kOAuth("^OAUTH oauth_token=([^,]*),oauth_version=2\\.0$");
        std::smatch match;
        std::string authorization = request.get_header_value("Authorization");
        // Held to the end of this block and no further: the endpoints below lock the mutex
        // themselves.
        std::lock_guard lock(mutex);
        if (!std::regex_match(authorization, match, kOAuth) || !accessTokens.contains(match[1].str())) {
            sendJSON(response, 401, {{"error", "unauthorized"}});
            return;
        }
        user = accessTokens[match[1].str()];
    }

    const std::string& method = request.method;
    // The groups answer true when they have filled the response, and the first to do so ends the
    // request. All of them come after the faults and the token check.
    if (handleManagement(method, path, request, response))
        return;
    if (handleInsightsRoutes(method, path, request, response))
        return;
    if (handleSearch(path, request, response))
        return;
    if (handleIntegrationRoutes(method, path, request, response))
        return;
    if (handleLoginRoutes(method, path, request, response))
        return;
    static const std::string kFs = "/api/v1/fs";
    static const std::string kContent = "/api/v1/fs-content";

    if (method == "POST" && handleChunkedUpload(path, request, response))
        return;
    if (handleApplianceRoutes(path, request, response))
        return;

    // Downloads and uploads of contents.
    if (path == kContent || path.starts_with(kContent + "/")) {
        std::string cloudPath = normalised(path.substr(kContent.size()));
        if (method == "GET") {
            Item item;
            {
                std::lock_guard lock(mutex);
                cloudPath = resolvedLocked(cloudPath);
                auto found = index.find(cloudPath);
                if (found == index.end()) {
                    sendJSON(response, 404, {{"error", "not found"}});
                    return;
                }
                // A copy, so that opening and streaming the file need no lock and other requests
                // are served during a long download.
                item = found->second;
                recordAccessLocked(cloudPath);
            }
            if (item.isFolder) {
                sendJSON(response, 400, {{"error", "is a folder"}});
                return;
            }
            // The open descriptor stays with this file even if a chunked upload renames a new one
            // over its name: a running download still gets the old contents.
            int fd = ::open(diskPath(cloudPath).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                sendJSON(response, 404, {{"error", "not found"}});
                return;
            }
            // The reader below is kept by the library and runs after serve has returned, so the
            // descriptor is shared by its copies and closed with the last of them.
            auto descriptor = std::shared_ptr<int>(new int(fd), [](int* p) {
                ::close(*p);
                delete p;
            });
            // The size of the file that was opened, not the index's, so the length promised fits
            // what can be read.
            std::uint64_t size = static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_END));
            // A fault's hold part way through the body, once per request.
            auto holdAt = std::make_shared<std::uint64_t>(fault ? fault->holdAfterBytes : 0);
            RecordedRequest held{request.method, request.path, request.target, {}, {}, {}, {}};
            // Sends `length` bytes of the file from `offset` on. It runs outside the mutex, and
            // answering false makes the library end the connection before the promised length,
            // which the client sees as a broken download.
            auto reader = [this, descriptor, holdAt, held](size_t offset, size_t length, httplib::DataSink& sink) {
                // Needs no hold to come: the stop at an exact byte is made by the loop further
                // down, which reads in the sending thread.
                if (*holdAt == 0 && length >= kReadAheadFrom) {
                    // A large body: read ahead on a thread of its own while this one encrypts and sends.
                    PieceReader pieces(*descriptor, offset, length);
                    for (size_t done = 0; done < length;) {
                        std::string piece = pieces.next();
                        // An empty piece before `length` bytes were sent means that the disk read
                        // failed. Leaving here destroys `pieces`, which stops and joins its
                        // thread.
                        if (piece.empty() || !sink.write(piece.data(), piece.size()))
                            return false;
                        done += piece.size();
                        pieces.recycle(std::move(piece));
                    }
                    return true;
                }
                std::string buffer(std::min(length, kReadChunk), '\0');
                const size_t end = offset + length;
                size_t advised = offset;
                size_t done = 0;
                while (done < length) {
                    size_t want = std::min(length - done, buffer.size());
                    // The limit counts from the start of the file, not of the range. With
                    // holdAfterBytes = 1,500,000 the first read takes 1,048,576 bytes, the second
                    // is cut to 451,424, and the hold begins with exactly 1,500,000 bytes sent.
                    if (*holdAt > 0 && offset + done >= *holdAt) {
                        *holdAt = 0;
                        if (!holdUntilReleased(held))
                            return false;
                    } else if (*holdAt > 0) {
                        // Cuts the read so that it ends at the hold's byte instead of passing it.
                        want = std::min<size_t>(want, *holdAt - (offset + done));
                    }
                    ssize_t got = ::pread(*descriptor, buffer.data(), want, static_cast<off_t>(offset + done));
                    if (got <= 0)
                        return false;
                    adviseAhead(*descriptor, offset + done + static_cast<size_t>(got), end, advised);
                    if (!sink.write(buffer.data(), static_cast<size_t>(got)))
                        return false;
                    // Goes on by what pread gave, which may be less than was asked for.
                    done += static_cast<size_t>(got);
                }
                return true;
            };
            if (ignoreRange) {
                // A server that ignores Range: the whole file, with no length to check it against.
                response.status = 200;
                response.set_chunked_content_provider("application/octet-stream",
                                                      [reader, size](size_t offset, httplib::DataSink& sink) {
                                                          // The library calls again until done is called. An
                                                          // empty file skips the reading and just ends the
                                                          // body.
                                                          if (offset < size && !reader(offset, size - offset, sink))
                                                              return false;
                                                          sink.done();
                                                          return true;
                                                      });
                return;
            }
            if (request.has_header("Range")) {
                // One range per request, validated here: the HTTP library answers invalid ones wrongly.
                static const std::regex kRange("^bytes=(\\d*)-(\\d*)$");
                std::smatch match;
                std::string header = request.get_header_value("Range");
                // The pattern alone would let "bytes=-" through, so one of the two numbers must be
                // there.
                bool valid = std::regex_match(header, match, kRange) && (match[1].length() > 0 || match[2].length() > 0);
                std::uint64_t first = 0, last = 0;
                if (valid && match[1].length() > 0) {
                    first = std::stoull(match[1].str());
                    // For a file of 1000 bytes "bytes=200-" means 200 to 999. For an empty file
                    // size - 1 wraps round, but first < size is false then and the range is
                    // refused.
                    last = match[2].length() == 0 ? size - 1 : std::stoull(match[2].str());
                    valid = first < size && last >= first;
                } else if (valid) {
                    std::uint64_t suffix = std::stoull(match[2].str());
                    valid = suffix > 0 && size > 0;
                    // "bytes=-300" of 1000 bytes means 700 to 999; a suffix longer than the file
                    // means the whole file.
                    first = suffix >= size ? 0 : size - suffix;
                    last = size - 1;
                }
                if (!valid) {
                    response.status = 416;
                    response.set_header("Content-Range", "bytes */" + std::to_string(size));
                    return;
                }
                // The library slices the body by the request's range without clamping its end to the
                // file: hand it the clamped range. (The request object is the server's own, mutable one.)
                const_cast<httplib::Request&>(request).ranges = {
                    {static_cast<ssize_t>(first), static_cast<ssize_t>(std::min(last, size - 1))}};
            }
            response.set_header("Accept-Ranges", "bytes");
            // The status is not set here: the library chooses 200 or 206 by whether the request
            // has ranges.
            response.set_content_provider(static_cast<size_t>(size), "application/octet-stream", reader);
            return;
        }
        if (method == "POST") {
            // Kept through the disk write and the index update, so that the folder watch, which
            // compares both under this mutex, does not see one without the other.
            std::lock_guard lock(mutex);
            // Another spelling of an existing name writes that file, under its name.
            cloudPath = resolvedLocked(cloudPath);
            auto parent = index.find(parentOf(cloudPath));
            if (parent == index.end() || !parent->second.isFolder) {
                sendJSON(response, 404, {{"error", "parent folder not found"}});
                return;
            }
            auto existing = index.find(cloudPath);
            if (existing != index.end() && existing->second.isFolder) {
                sendJSON(response, 409, {{"error", "a folder has this name"}});
                return;
            }
            // The client names the version it started from. If the file has another entry id by
            // now the upload is refused and the disk left alone; without the header, or when the
            // file does not exist, nothing is compared.
            std::string previous = request.get_header_value("X-Orvane-Previous-EntryId");
            if (!previous.empty() && existing != index.end() && existing->second.entryId != previous) {
                sendJSON(response, 409, {{"error", "the file changed meanwhile"}});
                return;
            }
            std::ofstream out(diskPath(cloudPath), std::ios::binary | std::ios::trunc);
            out.write(request.body.data(), static_cast<std::streamsize>(request.body.size()));
            out.close();
            Item item;
            // Each upload gets a new id, even with the same contents, so an id names one version
            // of a file.
            item.entryId = std::to_string(nextEntryId++);
            item.size = request.body.size();
            item.modified = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            item.lastModified = uploadedModification(request);
            index[cloudPath] = item;
            recordAccessLocked(cloudPath);
            // `existing` was looked up before the insertion above, and inserting into an ordered
            // map leaves its iterators valid, so this still tells whether the path was new.
            bool created = existing == index.end();
            sendJSON(response, created ? 201 : 200, uploadReplyJSON(cloudPath, item));
            return;
        }
    }

    // Listing, move, lock, unlock, delete.
    if (path == kFs || path.starts_with(kFs + "/")) {
        std::string cloudPath = normalised(path.substr(kFs.size()));
        // Held for the whole branch: `found` and the references taken from it stay valid just as
        // long as no one else changes the index.
        std::lock_guard lock(mutex);
        cloudPath = resolvedLocked(cloudPath);
        auto found = index.find(cloudPath);
        if (found == index.end()) {
            sendJSON(response, 404, {{"error", "not found"}});
            return;
        }
        if (method == "GET") {
            if (!found->second.isFolder) {
                sendJSON(response, 200, {{"path", cloudPath}, {"item", itemJSON(cloudPath, found->second)}});
                return;
            }
            nlohmann::json items = nlohmann::json::array();
            // The root already ends in a slash; adding another would match nothing.
            std::string prefix = cloudPath == "/" ? "/" : cloudPath + "/";
            // The index is sorted by path, so the paths with this prefix lie together from
            // lower_bound on. A further slash after the prefix marks a deeper item: for "/a/" the
            // path "/a/b" is listed and "/a/b/c" is not.
            for (auto it = index.lower_bound(prefix); it != index.end() && it->first.starts_with(prefix); ++it)
                if (it->first != "/" && it->first.find('/', prefix.size()) == std::string::npos)
                    items.push_back(itemJSON(it->first, it->second));
            // Made from the items' text, so a new entry id, size, date or lock of a direct child
            // gives a new ETag, while a change deeper in the tree shows in that folder's own
            // listing.
            std::string etag = "\"" + std::to_string(std::hash<std::string>{}(items.dump())) + "\"";
            // The client's copy is current; the larger listing below is not built.
            if (request.get_header_value("If-None-Match") == etag) {
                response.status = 304;
                response.set_header("ETag", etag);
                return;
            }
            response.set_header("ETag", etag);
            // The storage listing's own shape besides "items": the folder's id, its files and its folders.
            nlohmann::json files = nlohmann::json::array();
            nlohmann::json folders = nlohmann::json::array();
            // The same walk with the same filter as for "items", so both forms name the same
            // children. Here the dates differ by kind: folders have milliseconds, files an HTTP
            // date that prefers the time the upload named, plus the upload's own time in
            // milliseconds.
            for (auto it = index.lower_bound(prefix); it != index.end() && it->first.starts_with(prefix); ++it) {
                if (it->first == "/" || it->first.find('/', prefix.size()) != std::string::npos)
                    continue;
                const Item& child = it->second;
                if (child.isFolder)
                    folders.push_back({{"path", it->first}, {"name", nameOf(it->first)}, {"folder_id", child.entryId},
                                       {"lastModified", child.modified * 1000}, {"uploaded", child.modified * 1000}});
                else
                    files.push_back({{"path", it->first}, {"name", nameOf(it->first)}, {"entry_id", child.entryId},
                                     {"group_id", "g" + child.entryId}, {"size", child.size},
                                     {"last_modified", rfc1123(child.lastModified.value_or(child.modified))}, {"uploaded", child.modified * 1000},
                                     {"uploaded_by", "owner"}, {"locked", child.lock.has_value()}});
            }
            nlohmann::json listing{{"path", cloudPath}, {"etag", etag}, {"items", items},
                                   {"folder_id", found->second.entryId}, {"files", files}, {"folders", folders}};
            addListingPermissionLocked(cloudPath, request, listing);
            sendJSON(response, 200, listing);
            return;
        }
        if (method == "DELETE") {
            std::error_code error;
            std::filesystem::remove_all(diskPath(cloudPath), error);
            // With the slash, deleting "/a" leaves "/a-b" in the index and takes "/a/b" along.
            std::string prefix = cloudPath + "/";
            for (auto it = index.begin(); it != index.end();)
                it = (it->first == cloudPath || it->first.starts_with(prefix)) ? index.erase(it) : std::next(it);
            sendJSON(response, 200, {{"deleted", cloudPath}});
            return;
        }
        if (method == "POST") {
            auto body = jsonBody(request);
            std::string action = body && body->contains("action") ? body->value("action", "") : "";
            Item& item = found->second;
            if (action == "move") {
                const std::string givenDestination = normalised(body->value("destination", ""));
                // The destination as the index spells it if it exists there. The spelling given is
                // kept beside it, since a rename to another spelling needs it.
                std::string destination = resolvedLocked(givenDestination);
                if (destination == cloudPath) {
                    // Another spelling of the item's own name: a rename to that spelling.
                    destination = (parentOf(cloudPath) == "/" ? "" : parentOf(cloudPath)) + "/" + nameOf(givenDestination);
                    // The very same path: nothing to do, and the answer is a success with the item
                    // unchanged.
                    if (destination == cloudPath) {
                        sendJSON(response, 200, itemJSON(cloudPath, item));
                        return;
                    }
                } else if (index.contains(destination)) {
                    // A move does not replace an item that is there.
                    sendJSON(response, 409, {{"error", "destination exists"}});
                    return;
                }
                if (!index.contains(parentOf(destination))) {
                    sendJSON(response, 404, {{"error", "destination folder not found"}});
                    return;
                }
                std::error_code error;
                // The disk goes first, and the index changes just when that worked, so a failed
                // rename leaves both as they were.
                std::filesystem::rename(diskPath(cloudPath), diskPath(destination), error);
                if (error) {
                    sendJSON(response, 500, {{"error", error.message()}});
                    return;
                }
                // The items are collected first and entered after the walk. Entered at once,
                // "/b/x" from a move of "/a" to "/b" would sort ahead of the loop and be met
                // again.
                std::vector<std::pair<std::string, Item>> moved;
                std::string prefix = cloudPath + "/";
                for (auto it = index.begin(); it != index.end();) {
                    if (it->first == cloudPath || it->first.starts_with(prefix)) {
                        // The part below the moved item is kept: with "/a" moved to "/b", "/a/x/y"
                        // becomes "/b" + "/x/y". The items are copied whole, so entry ids and
                        // locks survive a move.
                        moved.emplace_back(destination + it->first.substr(cloudPath.size()), it->second);
                        it = index.erase(it);
                    } else {
                        ++it;
                    }
                }
                for (auto& [newPath, movedItem] : moved)
                    index[newPath] = movedItem;
                // Looked up again, because `item` refers to an entry that the walk above has
                // erased.
                sendJSON(response, 200, itemJSON(destination, index[destination]));
                return;
            }
            if (handleLockActionLocked(action, *body, cloudPath, item, user, request, response))
                return;
            // Reached for a missing or unknown action as well.
            sendJSON(response, 400, {{"error", "unknown action"}});
            return;
        }
    }

    // Metadata, lock information, folder creation, permissions, locks of a folder, links.
    if (method == "POST" && path == "/rest/public/1.0/fsi") {
        auto body = jsonBody(request);
        // A body that does not parse or has no "path" asks for the root.
        std::string cloudPath = normalised(body ? body->value("path", "") : "");
        std::lock_guard lock(mutex);
        cloudPath = resolvedLocked(cloudPath);
        auto found = index.find(cloudPath);
        if (found == index.end()) {
            sendJSON(response, 404, {{"error", "not found"}});
            return;
        }
        nlohmann::json json = itemJSON(cloudPath, found->second);
        // Takes the place of the "lock" that itemJSON may have set, so here the key is there for
        // unlocked files too.
        json["lock"] = lockForFileLocked(found->second);
        sendJSON(response, 200, json);
        return;
    }
    if (method == "POST" && path == "/rest/public/1.0/fsi/contents") {
        auto body = jsonBody(request);
        std::string parent = normalised(body ? body->value("parentPath", "") : "");
        std::string name = body ? body->value("name", "") : "";
        std::string cloudPath = parent == "/" ? "/" + name : parent + "/" + name;
        std::lock_guard lock(mutex);
        // A name that an item has under another spelling exists.
        parent = resolvedLocked(parent);
        cloudPath = resolvedLocked(cloudPath);
        // A slash in the name would create the folder somewhere other than in the parent that is
        // checked below.
        if (name.empty() || name.find('/') != std::string::npos) {
            sendJSON(response, 400, {{"error", "bad name"}});
            return;
        }
        // contains is asked first, because index[parent] would add an empty item for an unknown
        // path.
        if (!index.contains(parent) || !index[parent].isFolder) {
            sendJSON(response, 404, {{"error", "parent folder not found"}});
            return;
        }
        if (index.contains(cloudPath)) {
            sendJSON(response, 409, {{"error", "exists"}});
            return;
        }
        std::error_code error;
        std::filesystem::create_directory(diskPath(cloudPath), error);
        // A new folder is modified now, as the service stamps it.
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        // Filled by position: a folder, a new entry id, size 0 and the time of now, with the two
        // optional fields empty.
        Item item{true, std::to_string(nextEntryId++), 0, now, std::nullopt, std::nullopt};
        index[cloudPath] = item;
        // As the service answers a creation: the item, with its date in milliseconds.
        auto created = itemJSON(cloudPath, item);
        created["lastModifiedTimestamp"] = item.modified * 1000;
        sendJSON(response, 201, created);
        return;
    }
    if (method == "GET" && path.starts_with("/rest/public/FsMeta/1.0")) {
        std::string cloudPath = normalised(path.substr(std::string("/rest/public/FsMeta/1.0").size()));
        std::lock_guard lock(mutex);
        cloudPath = resolvedLocked(cloudPath);
        if (!index.contains(cloudPath)) {
            sendJSON(response, 404, {{"error", "not found"}});
            return;
        }
        // The item's permission text and those of the folders directly in it.
        auto permissionOf = [this](const std::string& itemPath) {
            auto found = folderPermissions.find(itemPath);
            if (found != folderPermissions.end())
                return found->second;
            auto initial = options.folderPermissions.find(itemPath);
            return initial != options.folderPermissions.end() ? initial->second : std::string(kDefaultFolderPermission);
        };
        nlohmann::json folders = nlohmann::json::array();
        const std::string prefix = cloudPath == "/" ? "/" : cloudPath + "/";
        for (auto it = index.lower_bound(prefix); it != index.end() && it->first.starts_with(prefix); ++it)
            if (it->second.isFolder && it->first.size() > prefix.size() && parentOf(it->first) == cloudPath)
                folders.push_back({{"name", nameOf(it->first)}, {"permission", permissionOf(it->first)}});
        sendJSON(response, 200, {{"permission", permissionOf(cloudPath)}, {"folders", folders}});
        return;
    }
    if (method == "GET" && path == "/rest/public/v1/fsc/locks") {
        std::string folder = normalised(request.get_param_value("path"));
        std::lock_guard lock(mutex);
        folder = resolvedLocked(folder);
        sendJSON(response, 200, locksInFolderLocked(folder));
        return;
    }
    if (method == "GET" && path.starts_with("/rest/public/1.0/links/settings")) {
        // Answered from the path alone, without a look into the index, so a path that does not
        // exist gets the same settings.
        sendJSON(response, 200, {{"path", normalised(path.substr(std::string("/rest/public/1.0/links/settings").size()))},
                                 {"isFolderLink", request.get_param_value("isFolderLink") == "1"},
                                 {"allowedLinkTypes", {"PUBLIC", "INTERNAL"}}});
        return;
    }
    if (method == "POST" && path.starts_with("/rest/public/navigate/services/")) {
        sendJSON(response, 200, {{"url", "https://cloud.invalid/navigate/" + nameOf(path)}});
        return;
    }

    // Sign-in.
    if (method == "POST" && path == "/orvaneoauth/1.0/authenticate") {
        std::string authorization = request.get_header_value("Authorization");
        // Another scheme or no header gives empty credentials, which have no colon and are refused
        // below.
        std::string credentials = authorization.starts_with("Basic ") ? base64Decoded(authorization.substr(6)) : "";
        // The first colon divides, so a password may contain more of them: "ann:p:w" is the user
        // "ann" with the password "p:w".
        size_t colon = credentials.find(':');
        std::lock_guard lock(mutex);
        // contains comes before users[...] in the chain, so an unknown name is refused without
        // being entered in the map.
        if (colon == std::string::npos || !users.contains(credentials.substr(0, colon)) ||
            users[credentials.substr(0, colon)].first != credentials.substr(colon + 1)) {
            sendJSON(response, 401, {{"error", "invalid credentials"}});
            return;
        }
        std::string code = newSecretLocked("ac-");
        // Signing in takes two steps: the code is tied to the user here, and the token request
        // below turns it into an access token.
        authCodes[code] = credentials.substr(0, colon);
        sendJSON(response, 200, {{"auth_code", code}});
        return;
    }
    if (method == "POST" && path == "/orvaneoauth/1.0/token") {
        std::string code = request.get_param_value("auth_code");
        std::lock_guard lock(mutex);
        auto found = authCodes.find(code);
        if (found == authCodes.end()) {
            sendJSON(response, 400, {{"error", "invalid_grant"}});
            return;
        }
        std::string username = found->second;
        // A code works once: a second request with it finds nothing and gets "invalid_grant".
        authCodes.erase(found);
        std::string token = newSecretLocked("at-");
        // From now on serve accepts this token and takes the user's name from this entry.
        accessTokens[token] = username;
        sendJSON(response, 200, {{"access_token", token},
                                 {"refresh_token", newSecretLocked("rt-")},
                                 {"token_type", "bearer"},
                                 {"expires_in", 3600},
                                 {"userId", users[username].second},
                                 {"username", username},
                                 {"deviceId", "fake-device-" + username},
                                 {"domain", "127.0.0.1:" + std::to_string(port)},
                                 {"workgroupId", options.workgroupId},
                                 {"deviceId", "device-" + username}});  // the device the sign-in registered
        return;
    }
    if (method == "GET" && path == "/userDomainsList.do") {
        sendJSON(response, 200, {{"domains", {{{"workgroupDisplayName", "Fake"},
                                                {"workgroupUrl", "127.0.0.1:" + std::to_string(port)},
                                                {"workgroupName", "fake"}}}}});
        return;
    }
    if (method == "GET" && path.starts_with("/rest/public/1.0/users/") && path.ends_with("/domaininfo")) {
        std::string prefix = "/rest/public/1.0/users/";
        // What stands between the prefix and "/domaininfo".
        std::string username = path.substr(prefix.size(), path.size() - prefix.size() - std::string("/domaininfo").size());
        std::lock_guard lock(mutex);
        if (!users.contains(username)) {
            sendJSON(response, 404, {{"error", "unknown user"}});
            return;
        }
        sendJSON(response, 200, {{"username", username},
                                 {"sso", false},
                                 {"workgroupDisplayName", "Fake"},
                                 {"workgroupUrl", "127.0.0.1:" + std::to_string(port)},
                                 {"workgroupName", "fake"}});
        return;
    }
    if ((method == "GET" && path == "/samlrequest/outlook") || (method == "POST" && path == "/tslv")) {
        response.status = 200;
        response.set_content("<html><body>sign-in</body></html>", "text/html");
        return;
    }
    if (method == "POST" && path == "/rest/public/2.0/tfa/preAuth") {
        sendJSON(response, 200, {{"trusted", false}});
        return;
    }
    if (method == "POST" && path == "/resetpassword/generateForgotPasswordEmail") {
        sendJSON(response, 200, {{"success", true}});
        return;
    }
    if (method == "DELETE" && path.starts_with("/rest/public/1.0/devices/user/")) {
        static const std::regex kOAuth("^OAUTH oauth_token=([^,]*),oauth_version=2\\.0$");
        std::smatch match;
        std::string authorization = request.get_header_value("Authorization");
        std::lock_guard lock(mutex);
        // Takes back the token this request came with, so later requests with it get 401 where
        // authorization is required. The answer is the same when there was nothing to erase.
        if (std::regex_match(authorization, match, kOAuth))
            accessTokens.erase(match[1].str());
        sendJSON(response, 200, nlohmann::json::object());
        return;
    }
    if (method == "GET" && path == "/rest/public/v1/userinfo") {
        sendJSON(response, 200, {{"username", user.empty() ? "user" : user}});
        return;
    }
    if (method == "GET" && path == "/rest/public/1.0/env-pub") {
        // Used when the request has no known user, as without required authorization. The lock
        // below covers just the lookup.
        long userId = 1;
        {
            std::lock_guard lock(mutex);
            if (auto found = users.find(user); found != users.end())
                userId = found->second.second;
        }
        sendJSON(response, 200, {{"workgroupId", options.workgroupId}, {"workgroupName", "Fake workgroup"},
                                 {"workgroup", {{"workgroupId", options.workgroupId}}}, {"session", {{"userId", userId}}}});
        return;
    }

    // Devices, events, partner integrations (configuration and remote actions: FakeCloudRoutesManagement.cpp).
    static const std::regex kDevice("^/rest/public/1\\.0/device/([^/]+)(/([^/]+))?$");
    std::smatch match;
    if (method == "POST" && std::regex_match(path, match, kDevice)) {
        // "/device/abc" registers the device and stores its body, replacing an earlier one;
        // "/device/abc/status" has a third group and is just acknowledged.
        if (!match[3].matched) {
            auto body = jsonBody(request);
            if (!body) {
                sendJSON(response, 400, {{"error", "bad JSON"}});
                return;
            }
            std::lock_guard lock(mutex);
            devices[match[1].str()] = *body;
        }
        sendJSON(response, 200, nlohmann::json::object());
        return;
    }
    // Support logs: a support token per device, then upload and e-mail with that token.
    static const std::string kSupportToken = "/rest/public/1.0/authservice/SupportTokenForLogUpload/";
    if (method == "GET" && path.starts_with(kSupportToken) && path.size() > kSupportToken.size()) {
        std::string name = user.empty() ? "user" : user;
        std::lock_guard lock(mutex);
        std::string token = newSecretLocked("st-");
        // Support tokens have a set of their own: the upload and e-mail endpoints accept them and
        // not the access tokens.
        supportTokens.insert(token);
        sendJSON(response, 200, {{"clientUserName", name},
                                 {"clientUserEmail", name + "@example.invalid"},
                                 {"domain", std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port)},
                                 {"access_token", token}});
        return;
    }
    if (method == "POST" && (path == "/uploadClientLog" || path == "/rest/public/1.0/ClientSupportIssue/sendMailToSupport")) {
        static const std::regex kSupportOAuth("^OAUTH oauth_token=([^,]*),oauth_version=2\\.0$");
        std::smatch tokenMatch;
        std::string authorization = request.get_header_value("Authorization");
        std::lock_guard lock(mutex);
        // These paths are public for serve, so this is where their token is checked.
        if (!std::regex_match(authorization, tokenMatch, kSupportOAuth) || !supportTokens.contains(tokenMatch[1].str())) {
            sendJSON(response, 401, {{"message", "invalid support token"}});
            return;
        }
        if (path == "/uploadClientLog") {
            // Just the numbered name is made up for the answer; the log's contents are not written
            // anywhere here.
            std::string stored = "/supportlogs/" + std::to_string(nextSupportLog++) + ".zip";
            sendJSON(response, 200, {{"logFilePath", stored},
                                     {"logFileLink", std::string(tls ? "https" : "http") + "://127.0.0.1:" +
                                                         std::to_string(port) + stored}});
            return;
        }
        // The e-mail step expects the link that the upload step answered.
        auto body = jsonBody(request);
        if (!body || !body->is_object() || !body->contains("logFileLink")) {
            sendJSON(response, 400, {{"message", "no log file link"}});
            return;
        }
        sendJSON(response, 200, {{"success", true}});
        return;
    }
    if (method == "POST" && path == "/rest/public/1.0/events/getEvents") {
        auto body = jsonBody(request);
        // The events of ids minEventId (included) to maxEventId (excluded).
        std::int64_t minimum = 0, maximum = 0;
        // A bound that is missing or not an integer stays 0, and without a maximum the range is
        // empty.
        if (body && body->is_object()) {
            if (body->contains("minEventId") && (*body)["minEventId"].is_number_integer())
                minimum = (*body)["minEventId"].get<std::int64_t>();
            if (body->contains("maxEventId") && (*body)["maxEventId"].is_number_integer())
                maximum = (*body)["maxEventId"].get<std::int64_t>();
        }
        nlohmann::json payload = nlohmann::json::array();
        {
            std::lock_guard lock(mutex);
            // The notice on the event socket carries an id alone, and this is how a client gets
            // the event for it. With 5 and 8 the events 5, 6 and 7 are answered, in the order of
            // posting; the ids compared are the counter's.
            for (const auto& [id, event] : events)
                if (id >= minimum && id < maximum)
                    payload.push_back(event);
        }
        sendJSON(response, 200, {{"events", nlohmann::json::array()},
                                 {"minEventId", body ? body->value("minEventId", 0) : 0},
                                 {"maxEventId", body ? body->value("maxEventId", 0) : 0},
                                 {"payload", payload}});
        return;
    }
    if (method == "GET" && path == "/rest/public/1.0/servicediscovery") {
        // The port under "events" is the event socket's own, which differs from the server's and
        // is 0 when that socket does not run.
        nlohmann::json discovery{{"eventService", "ws://127.0.0.1:" + std::to_string(port) + "/events"},
                                 {"events", {{"url", "127.0.0.1:" + std::to_string(eventSocket ? eventSocket->port() : 0)}}}};
        {
            std::lock_guard lock(mutex);
            // Left out unless a test has set one, so clients can be tried with and without it.
            if (eventRefreshInterval)
                discovery["refreshInterval"] = *eventRefreshInterval;
        }
        sendJSON(response, 200, discovery);
        return;
    }
    if (method == "GET" && path.starts_with("/rest/public/2.0/workgroup_apps/users/") && path.ends_with("/apps")) {
        sendJSON(response, 200, {{"apps", nlohmann::json::array()}});
        return;
    }
    if (method == "POST" && path.starts_with("/rest/public/2.0/apps/") && path.ends_with("/invoke")) {
        sendJSON(response, 200, {{"status", "OK"}});
        return;
    }
    // Also the answer for a known path with a method that no branch above takes.
    sendJSON(response, 404, {{"error", "no such endpoint"}});
}

}  // namespace fakecloud

namespace fakecloud {
namespace {
// Hashes in one pass a body whose checksum was not worked out on arrival. The result has 128
// characters, two for each of the 64 bytes.
std::string sha512Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha512(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}
}  // namespace

// Chunks arrive numbered from 1; the first opens a session (its id goes back in "X-Orvane-Upload-Id"),
// later ones name it, and the one marked last writes the whole file. Every answer carries the SHA-512 of
// the chunk received, as lower-case hexadecimal, in "X-Orvane-Chunk-Sha512-Checksum".
bool FakeCloud::State::handleChunkedUpload(const std::string& path, const httplib::Request& request,
                                           httplib::Response& response)
{
    static const std::string kChunked = "/api/v1/fs-content-chunked";
    // False leaves the request to the routes after this one; from here on the method answers it
    // and returns true.
    if (!path.starts_with(kChunked + "/"))
        return false;
    std::string cloudPath = normalised(path.substr(kChunked.size()));
    std::int64_t number = 0;
    try {
        // A missing header reads as an empty text, on which stoll throws; that and a bad number
        // both end as 0 and get 400.
        number = std::stoll(request.get_header_value("X-Orvane-Chunk-Num"));
    } catch (...) {
        number = 0;
    }
    if (number < 1) {
        sendJSON(response, 400, {{"error", "bad chunk number"}});
        return true;
    }
    // The checksum is made and the chunk written before and after the state is locked: chunks sent at once
    // are taken in at once, as by the service, and other requests do not wait behind them.
    const std::string& body = request.body;
    const std::string checksum = t_receivedBodyChecksum ? *t_receivedBodyChecksum : sha512Hex(body);
    const bool last = request.get_header_value("X-Orvane-Last-Chunk") == "true";
    std::string uploadId = request.get_header_value("X-Orvane-Upload-Id");
    // A share of the session's file: it keeps the descriptor open during the write without the
    // lock, even if the session is removed meanwhile.
    std::shared_ptr<ChunkFile> file;
    off_t offset = 0;
    {
        std::lock_guard lock(mutex);
        cloudPath = resolvedLocked(cloudPath);
        auto parent = index.find(parentOf(cloudPath));
        if (parent == index.end() || !parent->second.isFolder) {
            sendJSON(response, 404, {{"error", "parent folder not found"}});
            return true;
        }
        if (uploadId.empty()) {
            // Later chunks need the id from the first one's answer, so a client sends chunk 1
            // alone and can send others side by side after it.
            if (number != 1) {
                sendJSON(response, 400, {{"error", "no upload session"}});
                return true;
            }
            // Unnamed until the last chunk names it, in the folder it will be in (so that naming it moves
            // nothing): the folder's watchers see only the whole file.
            int descriptor = ::open(diskPath(parentOf(cloudPath)).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (descriptor < 0) {
                sendJSON(response, 507, {{"error", std::string("cannot store the chunks: ") + std::strerror(errno)}});
                return true;
            }
            uploadId = "upload-" + std::to_string(nextUploadId++);
            // The size of chunk 1 becomes the session's chunk size, from which the places of the
            // others are worked out.
            chunkSessions[uploadId] = ChunkSession{cloudPath, std::make_shared<ChunkFile>(descriptor), body.size(), {}};
        }
        auto session = chunkSessions.find(uploadId);
        // The path is compared too, so an id cannot be used to write under another name than the
        // one it was opened for.
        if (session == chunkSessions.end() || session->second.path != cloudPath) {
            sendJSON(response, 404, {{"error", "unknown upload session"}});
            return true;
        }
        // Offsets assume equal chunks; one of another size in the middle would leave a gap or
        // overwrite its neighbour. The last may be shorter.
        if (!last && body.size() != session->second.chunkSize) {
            sendJSON(response, 400, {{"error", "a chunk before the last differs in size from chunk 1"}});
            return true;
        }
        file = session->second.file;
        // With chunks of 4 MiB, chunk 3 goes to 8 MiB. The place depends on the number alone, so
        // chunks may arrive in any order.
        offset = static_cast<off_t>(session->second.chunkSize * static_cast<std::uint64_t>(number - 1));
    }
    // pwrite may take less than it was given, so it is repeated for the rest. It names its
    // position, so chunks written at once through one descriptor do not disturb each other.
    for (std::size_t done = 0; done < body.size();) {
        ssize_t written = ::pwrite(file->descriptor, body.data() + done, body.size() - done, offset + static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            sendJSON(response, 507, {{"error", std::string("cannot store the chunk: ") + std::strerror(errno)}});
            return true;
        }
        done += static_cast<std::size_t>(written);
    }
    // The lock was free during the write, so the session is looked up again: the old iterator may
    // be stale, and another request may have ended the session.
    std::lock_guard lock(mutex);
    auto session = chunkSessions.find(uploadId);
    if (session == chunkSessions.end() || session->second.file != file) {
        sendJSON(response, 404, {{"error", "unknown upload session"}});
        return true;
    }
    // Entered after the bytes are on file, so a number listed here is a chunk that is stored. A
    // chunk sent again replaces its entry and is not counted twice.
    session->second.sizes[number] = body.size();
    response.set_header("X-Orvane-Upload-Id", uploadId);
    response.set_header("X-Orvane-Chunk-Sha512-Checksum", checksum);
    if (!last) {
        sendJSON(response, 200, {{"upload_id", uploadId}, {"chunk", number}});
        return true;
    }
    // The numbers come in rising order and must be 1, 2, 3 and so on. With chunks 1 and 3 the
    // second step expects 2 and answers 400; the session stays, so the client can send chunk 2 and
    // then the last one again.
    std::int64_t expected = 1;
    std::uint64_t wholeSize = 0;
    for (const auto& [chunkNumber, size] : session->second.sizes) {
        if (chunkNumber != expected++) {
            sendJSON(response, 400, {{"error", "missing chunk"}});
            return true;
        }
        wholeSize += size;
    }
    // The chunk marked last must have the highest number, or the file would contain data behind
    // its stated end.
    if (session->second.sizes.rbegin()->first != number) {
        sendJSON(response, 400, {{"error", "a chunk after the last"}});
        return true;
    }
    // The upload is over whatever comes next: after a conflict below the client must start again
    // from chunk 1. The local `file` still holds the descriptor, and an unnamed file disappears
    // when it is closed.
    chunkSessions.erase(session);
    auto existing = index.find(cloudPath);
    if (existing != index.end() && existing->second.isFolder) {
        sendJSON(response, 409, {{"error", "a folder has this name"}});
        return true;
    }
    // Compared at the end and not when the session opens, so a change made during the upload is
    // noticed.
    std::string previous = request.get_header_value("X-Orvane-Previous-EntryId");
    if (!previous.empty() && existing != index.end() && existing->second.entryId != previous) {
        sendJSON(response, 409, {{"error", "the file changed meanwhile"}});
        return true;
    }
    bool created = existing == index.end();
    // Named under a hidden name beside the file, then renamed over it: readers see the old file or the
    // new one, whole.
    (void)::ftruncate(file->descriptor, static_cast<off_t>(wholeSize));
    const auto target = diskPath(cloudPath);
    // In the target's own folder, so that the rename stays within one file system and replaces the
    // target in one step. The upload's id keeps the names of two uploads apart.
    const auto staged = target.parent_path() / (".upload-" + uploadId);
    // The entry in /proc is a symbolic link to the open file; linkat follows it and so gives the
    // unnamed file its first name.
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file->descriptor);
    std::error_code error;
    // linkat fails if the name exists, so a leftover is cleared first. For the same reason the
    // target cannot be linked directly and needs the rename.
    std::filesystem::remove(staged, error);
    if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, staged.c_str(), AT_SYMLINK_FOLLOW) != 0 ||
        ::rename(staged.c_str(), target.c_str()) != 0) {
        // After a failed rename the hidden name would otherwise stay in the served folder.
        std::filesystem::remove(staged, error);
        sendJSON(response, 507, {{"error", std::string("cannot store the file: ") + std::strerror(errno)}});
        return true;
    }
    Item item;
    // Made after the file is in place, under the same lock, so the index does not name a version
    // that could not be stored.
    item.entryId = std::to_string(nextEntryId++);
    item.size = wholeSize;
    item.modified =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    item.lastModified = uploadedModification(request);
    index[cloudPath] = item;
    recordAccessLocked(cloudPath);
    sendJSON(response, created ? 201 : 200, uploadReplyJSON(cloudPath, item));
    return true;
}

// Runs when the session and the requests still writing to it have let go. If the file was not
// given a name, closing it frees its space as well.
ChunkFile::~ChunkFile()
{
    ::close(descriptor);
}

// Takes "docs/" and "/docs" as the same path. The value replaces an earlier one and goes before
// the one in the options for permissionOf; whether the path exists is not checked.
void FakeCloud::setFolderPermission(const std::string& path, const std::string& permission)
{
    std::lock_guard lock(m_state->mutex);
    m_state->folderPermissions[normalised(path)] = permission;
}

}  // namespace fakecloud
