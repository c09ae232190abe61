/*
 * Stores events as JSON files in an outbox folder and posts them over HTTP. capture() merges the
 * scope into an event, runs the before-send hook, writes the file and queues a post;
 * sendPendingReports() turns crash files from the pending folder into events, passes them through
 * the same hook and outbox, then posts. Conversion and posting share one serial sender queue, and
 * a file leaves the outbox only after a final answer, so unsent events outlast the process. The
 * scope has its own mutex and, when this reporter owns the crash handlers, is also handed to them
 * as text.
 */
#include "Common/Logger/CrashReport/CrashReporter.h"

#include <algorithm>
#include <csignal>
#include <system_error>

#include <cxxabi.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Logger/CrashReport/CrashSignalHandler.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Network/URLParts.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
Mutex gCurrentMutex;
// Filled once by start() and not reset afterwards, so the process-wide reporter lives until the
// process ends.
std::shared_ptr<CrashReporter>* gCurrent PT_GUARDED_BY(gCurrentMutex) = new std::shared_ptr<CrashReporter>();

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kRequestTimeoutSeconds = 30;

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "SIGNAL";
    }
}

const char* signalDescription(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "Segmentation fault";
    case SIGBUS: return "Bus error";
    case SIGILL: return "Illegal instruction";
    case SIGFPE: return "Floating point exception";
    case SIGABRT: return "Aborted";
    case SIGTRAP: return "Trace trap";
    case SIGSYS: return "Bad system call";
    default: return "Fatal signal";
    }
}

std::string demangle(const std::string& name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    // A name that does not demangle, such as that of a C function, is kept as it is.
    if (status != 0 || !readable)
        return name;
    std::string result = readable;
    // The demangler allocates its result with malloc, so it is copied and then released with free,
    // not delete.
    std::free(readable);
    return result;
}

// "module(function+0x1f) [0x55d1]" as written by backtrace_symbols_fd.
CrashReportFrame parseFrame(const std::string& line, const std::string& executable)
{
    // "app(_Z3runv+0x1f) [0x55d1]" gives module "app", function "run()" and address "0x55d1". For
    // "lib.so(+0x1f) [0x55d1]" the name is empty and the function stays unset, which
    // eventFromCrashReport() relies on to spot the signal trampoline.
    CrashReportFrame frame;
    auto open = line.find('(');
    auto bracket = line.rfind(" [");
    // Without a parenthesis the module ends at the bracket; without either, the whole line is the
    // module.
    std::string module = line.substr(0, open != std::string::npos ? open : bracket);
    frame.module = module;
    // backtrace names the executable as it was started (maybe a relative path): compare file names too.
    frame.inApp = !executable.empty() &&
                  (module == executable || fs::path(module).filename() == fs::path(executable).filename());
    if (open != std::string::npos) {
        auto close = line.find(')', open);
        std::string symbol = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        auto plus = symbol.find('+');
        std::string name = symbol.substr(0, plus);
        if (!name.empty())
            frame.function = demangle(name);
    }
    if (bracket != std::string::npos) {
        auto end = line.find(']', bracket);
        frame.instructionAddress = line.substr(bracket + 2, end == std::string::npos ? std::string::npos : end - bracket - 2);
    }
    return frame;
}

// libcurl takes any count other than the full size as a write error. Without a callback it would
// print the answer to standard output.
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

void ensureCurlInitialised()
{
    static std::once_flag once;
    // Global setup must happen once before the first handle, and several reporters may get here
    // from different sender queues.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Posts one event; answers whether it is done with (sent, or refused for good).
bool postEvent(const CrashReportDestination& destination, const std::string& body,
               const fs::path& trustedCertificates)
{
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    std::string url = destination.storeURL();
    std::string keyHeader = std::string(CrashReporter::kKeyHeader) + ": " + destination.key;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, keyHeader.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so the body must stay alive until the transfer
    // ends. The size is given separately, so the body is not measured as a C string.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    // Stops libcurl from using signals for its timeouts, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!trustedCertificates.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCertificates.c_str());
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // No complete answer means the file is kept. Otherwise 200 or 404 lets the caller remove it,
    // while 503 or 429 keeps it.
    if (result != CURLE_OK)
        return false;
    // Server trouble and rate limits are retried at the next start; any other answer is final.
    return status < 500 && status != 429;
}

// Several processes may share the reports folder: a file is handled by the one process that holds its
// lock and still finds it in place. Answers the locked descriptor, or -1.
int lockIfPresent(const fs::path& path)
{
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor and, with it,
    // the lock.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {}, current {};
    // The lock attempt does not wait: a file held elsewhere is skipped. Between open and lock
    // another process may have finished and removed the file, so the inode and device of the
    // descriptor are compared with what the path names now. Closing the descriptor releases the
    // lock, so callers close it last.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &current) != 0 ||
        opened.st_ino != current.st_ino || opened.st_dev != current.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}

std::optional<CrashReportDestination> CrashReportDestination::parse(const std::string& text)
{
    // "<scheme>://<key>@<host>[:<port>]/<project>", the project a number.
    auto parts = URLParts::parse(text);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || !parts->query.empty() ||
        !parts->fragment.empty())
        return std::nullopt;
    CrashReportDestination destination;
    destination.scheme = parts->scheme;
    destination.key = parts->user;
    destination.host = parts->hostInURL() + (parts->port ? ":" + std::to_string(*parts->port) : std::string());
    // Drops the leading slash: "/4/" becomes "4/", and the loop below makes it "4". The min covers
    // an empty path, where substr(1) would throw.
    destination.project = parts->path.substr(std::min<std::size_t>(1, parts->path.size()));
    while (!destination.project.empty() && destination.project.back() == '/')
        destination.project.pop_back();
    // The parsed host is tested rather than destination.host, which would hold ":" and the port
    // even with no host name.
    if (destination.key.empty() || parts->host.empty() || destination.project.empty() ||
        destination.project.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return destination;
}

std::string CrashReportDestination::storeURL() const
{
    // The host already carries its port. The key is left out of the URL; postEvent() sends it as a
    // header.
    return scheme + "://" + host + "/api/" + project + "/store/";
}

std::shared_ptr<CrashReporter> CrashReporter::start(CrashReporterOptions options, CrashHandlers handlers)
{
    std::shared_ptr<CrashReporter> reporter;
    {
        // Held across construction, so that simultaneous callers get one reporter. A later caller
        // receives the existing one, and its own options and handlers are ignored.
        MutexLock lock(gCurrentMutex);
        if (*gCurrent)
            return *gCurrent;
        reporter = std::make_shared<CrashReporter>(std::move(options));
        reporter->m_ownsCrashHandlers = handlers == CrashHandlers::install;
        *gCurrent = reporter;
    }
    if (reporter->m_ownsCrashHandlers) {
        CrashSignalHandler::install(reporter->pendingFolder(), reporter->m_options.maxBreadcrumbs);
        // Published right after installation, so that a crash before the first configureScope()
        // still carries the release, dist and environment.
        reporter->publishScopeToCrashHandler();
    }
    reporter->sendPendingReports();
    return reporter;
}

std::shared_ptr<CrashReporter> CrashReporter::current()
{
    MutexLock lock(gCurrentMutex);
    return *gCurrent;
}

void CrashReporter::crash()
{
    // The crash handlers write the report; the signal's default action then ends the process.
    ::raise(SIGSEGV);
    // Reached only if raise() returns, for example when the signal is ignored; the caller never
    // gets control back.
    std::abort();
}

CrashReporter::CrashReporter(CrashReporterOptions options)
    : m_options(std::move(options)), m_senderQueue(DispatchQueue::createSerial("com.orvane.crashreport.sender"))
{
    (void)ApplicationSupportPaths::createDirectories(pendingFolder());  // failures show when reports are written
    (void)ApplicationSupportPaths::createDirectories(outboxFolder());
}

// Queued blocks capture this without owning it, so destruction waits until they have run. That
// wait can include network posts, each bounded by the request timeout.
CrashReporter::~CrashReporter() { flush(); }

void CrashReporter::publishScopeToCrashHandler() const
{
    if (!m_ownsCrashHandlers)
        return;
    // The text is prepared in advance because a signal handler cannot safely allocate memory or
    // take this lock.
    json text;
    {
        MutexLock lock(m_mutex);
        text = m_scope.toJson();
    }
    text["release"] = m_options.releaseName;
    text["dist"] = m_options.dist;
    text["environment"] = m_options.environment;
    // The dump has no line breaks, which matters because the report is read back line by line with
    // the scope on one line. Invalid UTF-8 is replaced instead of throwing.
    CrashSignalHandler::setScopeText(text.dump(-1, ' ', false, json::error_handler_t::replace));
}

void CrashReporter::configureScope(const std::function<void(CrashReportScope&)>& configure)
{
    // The function edits a copy that is then stored whole, so it may call scope() without
    // deadlock. Callers that change the scope must take turns, since the last store wins;
    // CrashReportInstance does so on its queue.
    CrashReportScope scope;
    {
        MutexLock lock(m_mutex);
        scope = m_scope;
    }
    configure(scope);  // the caller's function runs without our lock
    {
        MutexLock lock(m_mutex);
        m_scope = std::move(scope);
    }
    publishScopeToCrashHandler();
}

CrashReportScope CrashReporter::scope() const
{
    MutexLock lock(m_mutex);
    return m_scope;
}

void CrashReporter::addBreadcrumb(const std::string& message)
{
    if (m_options.maxBreadcrumbs == 0)
        return;
    // Breadcrumbs go to the crash handler alone, so a reporter that does not own the handlers
    // drops them, and events from capture() do not receive them.
    if (m_ownsCrashHandlers)
        CrashSignalHandler::addBreadcrumb(message);
}

// Fills gaps only: whatever the event already has wins over the scope and the options.
void CrashReporter::applyScope(CrashReportEvent& event, const CrashReportScope& scope) const
{
    if (event.user.is_null())
        event.user = scope.user;
    // Contexts merge by name and not in depth: an event's own context hides the whole scope
    // context of that name.
    for (auto& [name, value] : scope.contexts.items())
        if (!event.context.contains(name))
            event.context[name] = value;
    if (!scope.tags.empty()) {
        if (!event.tags)
            event.tags.emplace();
        // emplace leaves an existing key alone, so the event's own tag value stays.
        for (auto& [key, value] : scope.tags)
            event.tags->emplace(key, value);
    }
    if (event.release.empty())
        event.release = m_options.releaseName;
    if (event.dist.empty())
        event.dist = m_options.dist;
    if (event.environment.empty())
        event.environment = m_options.environment;
    // The id also names the outbox file, so it must be set before the event is stored.
    if (event.eventId.empty())
        event.eventId = CrashReportEvent::newEventId();
}

void CrashReporter::capture(CrashReportEvent event, const std::function<void(CrashReportScope&)>& scopeForEvent)
{
    CrashReportScope scope = this->scope();
    if (scopeForEvent)
        scopeForEvent(scope);
    // Merging comes before the hook, which needs the tags to tell log events from crashes.
    applyScope(event, scope);
    if (m_options.beforeSend) {
        auto kept = m_options.beforeSend(std::move(event));
        if (!kept)
            return;
        event = std::move(*kept);
    }
    storeAndSchedule(event);
}

void CrashReporter::storeAndSchedule(const CrashReportEvent& event)
{
    // The file is written on the caller's thread, so the event is on disk even if the process ends
    // before the post.
    auto body = event.toJson().dump(-1, ' ', false, json::error_handler_t::replace);
    (void)writeFileAtomically(outboxFolder() / (event.eventId + ".json"), body);  // a failure loses this event only
    // Posts the whole outbox, so files left by earlier failures are tried again too.
    m_senderQueue->async([this] { postOutboxOnQueue(); });
}

void CrashReporter::sendPendingReports()
{
    m_senderQueue->async([this] {
        // Conversion comes first, so that fresh crash reports go out in the same pass.
        convertPendingReportsOnQueue();
        postOutboxOnQueue();
    });
}

// The queue is serial, so an empty block finishes only after everything queued before it.
void CrashReporter::flush() { m_senderQueue->sync([] {}); }

// Reads a header line, then "key value" lines, then raw backtrace lines up to "end". None when the
// header differs, a number does not parse or no signal is given.
std::optional<CrashReportEvent> CrashReporter::eventFromCrashReport(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "OrvaneCrashReport 1")
        return std::nullopt;
    CrashReportEvent event;
    event.eventId = CrashReportEvent::newEventId();
    event.severity = CrashReportSeverity::fatal;
    int signalNumber = 0;
    std::string address;
    std::string executable;
    json scope = json::object();
    std::vector<std::string> backtraceLines;
    bool inBacktrace = false;
    bool complete = false;
    while (std::getline(in, line)) {
        if (inBacktrace) {
            if (line == "end") {
                complete = true;
                break;
            }
            backtraceLines.push_back(line);
            continue;
        }
        // Splits at the first space: "signal 11" gives "signal" and "11", and later spaces stay in
        // the value. A line with no space is a key with an empty value.
        auto space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        // stoi and stoll throw on text that is not a number or is out of range, and the whole
        // report is then refused. A bad scope does not throw: it parses to a discarded value,
        // which the object test further down skips.
        try {
            if (key == "signal")
                signalNumber = std::stoi(value);
            else if (key == "address")
                address = value;
            else if (key == "time")
                event.timestamp = std::chrono::system_clock::time_point(std::chrono::seconds(std::stoll(value)));
            else if (key == "executable")
                executable = value;
            else if (key == "scope")
                scope = json::parse(value, nullptr, false);
            else if (key == "breadcrumb")
                event.breadcrumbs.push_back(value);
            else if (key == "backtrace")
                inBacktrace = true;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (signalNumber == 0)
        return std::nullopt;
    (void)complete;  // a report cut short still carries what it has

    // The innermost frames are the handler (and whatever the runtime wraps around backtrace) up to the
    // kernel's signal-return trampoline in the C library: the crashing frame comes right after it.
    std::vector<CrashReportFrame> frames;
    for (auto& backtraceLine : backtraceLines)
        frames.push_back(parseFrame(backtraceLine, executable));
    // Without a recognised trampoline only the first frame, the handler's own, is dropped.
    size_t skip = frames.empty() ? 0 : 1;
    for (size_t i = 0; i < std::min<size_t>(frames.size(), 6); ++i) {
        auto& frame = frames[i];
        // For handler, nameless C library frame, run(): the match is at index 1, so skip becomes 2
        // and run() is the crashing frame. Looking at six frames at most keeps an ordinary C
        // library call deeper in the stack from matching.
        if (frame.module && frame.module->find("libc.so") != std::string::npos &&
            (!frame.function || *frame.function == "__restore_rt")) {
            skip = i + 1;
            break;
        }
    }
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(std::min(skip, frames.size())));
    // setFingerprint() walks from the back and depends on this order.
    std::reverse(frames.begin(), frames.end());  // oldest call first

    CrashReportThread thread;
    thread.crashed = true;
    thread.stacktrace = CrashReportStackTrace{frames};
    std::string value = std::string(signalDescription(signalNumber));
    // Only these two signals get the address in their text; setFingerprint() strips it again for
    // grouping.
    if (signalNumber == SIGSEGV || signalNumber == SIGBUS)
        value += " at address " + address;
    event.exceptions.push_back({signalName(signalNumber), value, thread});
    event.threads = std::vector<CrashReportThread>{thread};
    json images = json::array();
    std::vector<std::string> modules;
    // Lists each module once, in the order the frames first name it.
    for (auto& frame : frames)
        if (frame.module && std::find(modules.begin(), modules.end(), *frame.module) == modules.end()) {
            modules.push_back(*frame.module);
            images.push_back({{"code_file", *frame.module}});
        }
    event.debugImages = images;
    if (scope.is_object()) {
        if (scope.contains("user"))
            event.user = scope["user"];
        if (scope.contains("contexts") && scope["contexts"].is_object())
            event.context = scope["contexts"];
        if (scope.contains("tags") && scope["tags"].is_object() && !scope["tags"].empty())
            event.tags = scope["tags"].get<std::map<std::string, std::string>>();
        // These belong to the process that crashed, maybe an older release. Pending reports do not
        // go through applyScope(), so the running version does not replace them.
        event.release = scope.value("release", "");
        event.dist = scope.value("dist", "");
        event.environment = scope.value("environment", "");
    }
    return event;
}

void CrashReporter::convertPendingReportsOnQueue()
{
    std::error_code ec;
    std::vector<fs::path> reports;
    // Paths are collected first because the loop below removes files from this folder. A folder
    // that cannot be read gives an empty list, not an exception.
    for (fs::directory_iterator it(pendingFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".crash")
            reports.push_back(it->path());
    std::sort(reports.begin(), reports.end());
    for (auto& path : reports) {
        int lock = lockIfPresent(path);
        if (lock < 0)
            continue;
        auto text = readWholeFile(path);
        std::optional<CrashReportEvent> event = text ? eventFromCrashReport(*text) : std::nullopt;
        if (event && m_options.beforeSend)
            event = m_options.beforeSend(std::move(*event));
        // A report that yields no event, because it does not parse or the hook drops it, counts as
        // done and is removed. When writing to the outbox fails, the report stays for the next
        // conversion.
        bool stored = !event || writeFileAtomically(outboxFolder() / (event->eventId + ".json"),
                                                    event->toJson().dump(-1, ' ', false, json::error_handler_t::replace))
                                    .has_value();
        // Removed while the lock is still held, so another process either fails to lock the file
        // or finds it gone.
        if (stored)
            fs::remove(path, ec);  // converted (or dropped by the hook): never read again
        ::close(lock);
    }
}

void CrashReporter::postOutboxOnQueue()
{
    auto destination = CrashReportDestination::parse(m_options.destination);
    // Without a usable destination the files stay in the outbox for a later run that has one.
    if (!destination)
        return;
    std::error_code ec;
    std::vector<fs::path> events;
    for (fs::directory_iterator it(outboxFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json")
            events.push_back(it->path());
    std::sort(events.begin(), events.end());
    for (auto& path : events) {
        int lock = lockIfPresent(path);
        if (lock < 0)
            continue;
        auto body = readWholeFile(path);
        // The lock is held during the whole request, so two processes do not post the same file at
        // once. A failed post leaves the file in place, and the loop goes on to the next.
        if (body && postEvent(*destination, *body, m_options.trustedCertificates))
            fs::remove(path, ec);
        ::close(lock);
    }
}
