/*
 * Registers global shortcuts by talking to the desktop portal over sd-bus from one dedicated
 * thread. Public methods wrap their bus work in a job; perform() queues it and blocks until run()
 * has executed it. Inside a job, bind() makes two requests, and request() pumps the bus itself
 * until handleResponse() has stored the matching answer in m_responses. Successful binds go into
 * m_bound under m_mutex, where handleActivated() looks up a press before posting it to the press
 * queue. No caller may hold m_mutex while it waits in perform(), because the bus thread takes that
 * lock for presses.
 */
#include "Platform/HotKeys/PortalHotKeyRegistrar.h"

#include <future>

#include <systemd/sd-bus.h>

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
constexpr std::uint64_t kBusWaitMicroseconds = 50'000;  // how soon the bus thread notices a new job
// Limits the wait for a method's direct reply to 25 seconds; the user's decision comes later as a
// signal and has its own limit, kResponseTimeout.
constexpr std::uint64_t kCallTimeoutMicroseconds = 25'000'000;
// A job waits at most this long on top of the desktop's answer.
constexpr auto kJobMargin = std::chrono::seconds(10);
constexpr const char* kShortcutDescription = "Open search";

Error failure(int code, const std::string& message)
{
    return Error::make(HotKeyRegistrar::kErrorDomain, code, message, {{Error::kLocalizedDescriptionKey, message}});
}

Error unavailable() { return failure(HotKeyRegistrar::kUnavailable, HotKeyRegistrar::kUnavailableText); }

// Reads a variant holding a string or an object path.
std::optional<std::string> readStringVariant(sd_bus_message* message)
{
    char type = 0;
    const char* contents = nullptr;
    // Peeking leaves the read position alone, so the contents type can decide how the variant is
    // read.
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT || !contents)
        return std::nullopt;
    if (contents[0] != SD_BUS_TYPE_STRING && contents[0] != SD_BUS_TYPE_OBJECT_PATH) {
        // Step over the unwanted value, or the caller could not leave the dictionary entry that
        // holds it.
        sd_bus_message_skip(message, "v");
        return std::nullopt;
    }
    const char* text = nullptr;
    if (sd_bus_message_read(message, "v", contents, &text) < 0 || !text)
        return std::nullopt;
    // text points into the message's own memory, so it is copied.
    return std::string(text);
}

// Reads the ids of a variant holding a(sa{sv}).
std::vector<std::string> readShortcutIds(sd_bus_message* message)
{
    std::vector<std::string> ids;
    // A variant of another type cannot be entered; it is skipped whole, and bind() later treats
    // the empty list as a refusal.
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, "a(sa{sv})") < 0) {
        sd_bus_message_skip(message, "v");
        return ids;
    }
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "(sa{sv})") >= 0) {
        // Entering gives a positive value for an element, 0 at the end of the array and a negative
        // one on error, so the loop stops on both.
        while (sd_bus_message_enter_container(message, SD_BUS_TYPE_STRUCT, "sa{sv}") > 0) {
            const char* id = nullptr;
            if (sd_bus_message_read(message, "s", &id) >= 0 && id)
                ids.emplace_back(id);
            // sd-bus refuses to leave a container with unread contents, so the shortcut's
            // properties are skipped before the exit.
            sd_bus_message_skip(message, "a{sv}");
            sd_bus_message_exit_container(message);
        }
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    return ids;
}

// These keysyms equal their character codes, so 0x6b becomes "k". Capital letters and keys outside
// the three cases give an empty string, which trigger() turns into none.
std::string keysymName(std::uint32_t keysym)
{
    if (keysym >= 'a' && keysym <= 'z')
        return std::string(1, static_cast<char>(keysym));
    if (keysym >= '0' && keysym <= '9')
        return std::string(1, static_cast<char>(keysym));
    if (keysym == 0x20)
        return "space";
    return {};
}

}  // namespace

// sd-bus takes plain function pointers, so these static functions get the registrar back from the
// context pointer given with the matches. They run inside sd_bus_process() on the bus thread.
// Returning 0 lets sd-bus go on offering the message to other handlers.
struct PortalBusCallbacks {
    static int onResponse(sd_bus_message* message, void* context, sd_bus_error*)
    {
        static_cast<PortalHotKeyRegistrar*>(context)->handleResponse(message);
        return 0;
    }
    static int onActivated(sd_bus_message* message, void* context, sd_bus_error*)
    {
        static_cast<PortalHotKeyRegistrar*>(context)->handleActivated(message);
        return 0;
    }
};

// Modifiers come in a fixed order and the key goes last: kControl | kAlt with keysym 0x6b gives
// "CTRL+ALT+k". Without modifiers the result is the bare key name.
std::optional<std::string> PortalHotKeyRegistrar::trigger(HotKeyGrab grab)
{
    auto key = keysymName(grab.keysym);
    if (key.empty())
        return std::nullopt;
    std::string text;
    if (grab.modifiers & kSuper)
        text += "LOGO+";
    if (grab.modifiers & kControl)
        text += "CTRL+";
    if (grab.modifiers & kAlt)
        text += "ALT+";
    if (grab.modifiers & kShift)
        text += "SHIFT+";
    return text + key;
}

// Opens the connection and tests it with one blocking property read, all on the calling thread,
// before the bus thread exists. On success the registrar owns the connection; the failure paths
// release it here.
Expected<std::unique_ptr<PortalHotKeyRegistrar>> PortalHotKeyRegistrar::create(DispatchQueuePtr pressQueue,
                                                                              const std::string& busAddress)
{
    sd_bus* bus = nullptr;
    int opened = 0;
    if (busAddress.empty()) {
        opened = sd_bus_open_user(&bus);
    } else if ((opened = sd_bus_new(&bus)) >= 0) {
        sd_bus_set_address(bus, busAddress.c_str());
        // As a bus client the connection says Hello when it starts and gets its unique name, which
        // a message bus requires before other calls.
        sd_bus_set_bus_client(bus, 1);
        opened = sd_bus_start(bus);
    }
    if (opened < 0) {
        // bus is still null if no connection object could be made; sd_bus_unref() accepts that.
        sd_bus_unref(bus);
        return makeUnexpected(unavailable());
    }
    // Offered when the portal answers for the interface's version.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t version = 0;
    int read = sd_bus_get_property_trivial(bus, kPortalService, kPortalPath, kInterface, "version", &error, 'u', &version);
    sd_bus_error_free(&error);
    if (read < 0 || version == 0) {
        sd_bus_flush_close_unref(bus);
        return makeUnexpected(unavailable());
    }
    return std::unique_ptr<PortalHotKeyRegistrar>(new PortalHotKeyRegistrar(std::move(pressQueue), bus));
}

PortalHotKeyRegistrar::PortalHotKeyRegistrar(DispatchQueuePtr pressQueue, sd_bus* bus)
    : m_pressQueue(std::move(pressQueue)), m_bus(bus)
{
    // The null path matches Response signals of any request object, because a request's path is
    // known only once the portal replies. Matching before the first request also catches an answer
    // that overtakes the reply.
    sd_bus_match_signal(m_bus, &m_responseSlot, kPortalService, nullptr, kRequestInterface, "Response",
                        &PortalBusCallbacks::onResponse, this);
    sd_bus_match_signal(m_bus, &m_activatedSlot, kPortalService, kPortalPath, kInterface, "Activated",
                        &PortalBusCallbacks::onActivated, this);
    // Started last: from here on the connection belongs to this thread until the destructor has
    // joined it.
    m_thread = std::thread([this] { run(); });
}

// The order matters: sessions are closed while the bus thread still takes jobs, then the thread is
// stopped and joined, and only then are the slots and the connection released from this thread.
PortalHotKeyRegistrar::~PortalHotKeyRegistrar()
{
    std::vector<std::string> sessions;
    {
        MutexLock lock(m_mutex);
        for (const auto& [registration, bound] : m_bound)
            sessions.push_back(bound.session);
        // With the map empty, presses that arrive while the sessions close match nothing.
        m_bound.clear();
    }
    perform([this, sessions] {
        for (const auto& session : sessions)
            closeSession(session);
    });
    {
        MutexLock lock(m_jobsMutex);
        // Set after the closing job, because perform() drops jobs once m_stop is true.
        m_stop = true;
    }
    m_jobsChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    sd_bus_slot_unref(m_responseSlot);
    sd_bus_slot_unref(m_activatedSlot);
    sd_bus_flush_close_unref(m_bus);
}

// Each turn runs one queued job if there is one, else processes the bus, else sleeps on it for up
// to 50 ms.
void PortalHotKeyRegistrar::run()
{
    for (;;) {
        std::function<void()> job;
        {
            MutexLock lock(m_jobsMutex);
            if (!m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            } else if (m_stop) {
                // Reached only with an empty queue, so jobs accepted before m_stop still run and
                // their callers in perform() wake up.
                return;
            }
        }
        if (job) {
            // Run without m_jobsMutex, so other threads can queue jobs during a long bind.
            job();
            continue;
        }
        // A positive result means progress was made and more may be waiting, so the loop looks
        // again before it sleeps.
        if (sd_bus_process(m_bus, nullptr) > 0)
            continue;
        sd_bus_wait(m_bus, kBusWaitMicroseconds);
    }
}

// Must not be called on the bus thread, which would then wait for a job only it can run. After
// m_stop the job is dropped, which registerHotKey() notices by its empty result.
void PortalHotKeyRegistrar::perform(std::function<void()> job)
{
    // Shared because std::function needs a copyable closure, while a promise can only be moved.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        MutexLock lock(m_jobsMutex);
        // Checked under the same lock as the push, so a job is either dropped here or queued where
        // run() still finds it before it stops.
        if (m_stop)
            return;
        m_jobs.push_back([job = std::move(job), done] {
            job();
            done->set_value();
        });
    }
    m_jobsChanged.notify_all();
    finished.wait();  // every job ends: each bus wait in it is bounded
}

void PortalHotKeyRegistrar::setPressHandler(PressHandler handler)
{
    MutexLock lock(m_mutex);
    m_pressHandler = std::move(handler);
}

std::optional<std::string> PortalHotKeyRegistrar::unavailableReason() const
{
    MutexLock lock(m_mutex);
    return m_sessionsUnavailable ? std::optional<std::string>(kUnavailableText) : std::nullopt;
}

Expected<HotKeyRegistrar::Registration> PortalHotKeyRegistrar::registerHotKey(HotKeyGrab grab, std::uint32_t signature,
                                                                             std::uint32_t id)
{
    if (unavailableReason())
        return makeUnexpected(unavailable());
    // Stays empty if perform() dropped the job. The job may capture it by reference because
    // perform() does not return while the job can still run.
    std::optional<Expected<Bound>> bound;
    perform([&] { bound = bind(grab, signature, id); });
    // bind() reports kUnavailable only when the session could not be made, and that sets the flag
    // for good. An unknown key, a refusal or a timeout leaves later registrations possible.
    if (!bound || (!*bound && bound->error().code == kUnavailable)) {
        MutexLock lock(m_mutex);
        m_sessionsUnavailable = true;
        return makeUnexpected(unavailable());
    }
    if (!*bound)
        return makeUnexpected(bound->error());
    MutexLock lock(m_mutex);
    auto registration = m_nextRegistration++;
    m_bound[registration] = std::move(**bound);
    return registration;
}

Status PortalHotKeyRegistrar::unregisterHotKey(Registration registration)
{
    std::string session;
    {
        MutexLock lock(m_mutex);
        auto found = m_bound.find(registration);
        if (found == m_bound.end())
            return makeUnexpected(Error::make(kErrorDomain, kNotRegistered, "not registered"));
        session = found->second.session;
        // Erased before the session is closed, so presses stop matching at once and a second call
        // with this registration gets kNotRegistered.
        m_bound.erase(found);
    }
    perform([this, session] { closeSession(session); });
    return {};
}

// Works in two steps: call fetches a reply that names a request object, then the loop waits for
// the answer stored under that object's path. A failed call or a reply without a path gives
// kUnavailable, a missing answer kRefused.
Expected<PortalHotKeyRegistrar::Response> PortalHotKeyRegistrar::request(const std::function<int(sd_bus_message**)>& call)
{
    sd_bus_message* reply = nullptr;
    if (call(&reply) < 0) {
        sd_bus_message_unref(reply);
        return makeUnexpected(unavailable());
    }
    const char* handle = nullptr;
    int read = sd_bus_message_read(reply, "o", &handle);
    // Copied now, since handle points into the reply that is released next.
    std::string path = read >= 0 && handle ? handle : "";
    sd_bus_message_unref(reply);
    if (path.empty())
        return makeUnexpected(unavailable());
    // The answer comes as the request object's Response signal, possibly already queued.
    auto deadline = std::chrono::steady_clock::now() + kResponseTimeout;
    // run() is busy with this job, so the loop must process the bus itself. That calls
    // handleResponse() on this same thread, which is why m_responses needs no lock. Presses are
    // handled here too.
    while (!m_responses.contains(path)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return makeUnexpected(failure(kRefused, "The desktop did not answer the shortcut request"));
        if (sd_bus_process(m_bus, nullptr) > 0)
            continue;
        sd_bus_wait(m_bus, kBusWaitMicroseconds);
    }
    auto response = std::move(m_responses[path]);
    m_responses.erase(path);
    return response;
}

// Makes a session, then binds one shortcut in it; a failure after the session exists closes it
// again. The two replies and two answers can take about 2 x (25 + 30) = 110 seconds, and the
// caller in perform() waits that long.
Expected<PortalHotKeyRegistrar::Bound> PortalHotKeyRegistrar::bind(HotKeyGrab grab, std::uint32_t signature, std::uint32_t id)
{
    auto preferred = trigger(grab);
    if (!preferred)
        return makeUnexpected(failure(kUnknownKey, "The key cannot be named to the desktop"));
    // Tokens become parts of object paths, so they hold only letters, digits and underscores. The
    // counter keeps them distinct: the first bind uses 1 for CreateSession and 2 for
    // BindShortcuts.
    std::string token = "orvane" + std::to_string(m_nextToken++);
    std::string sessionToken = token + "_session";
    auto created = request([&](sd_bus_message** reply) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* call = nullptr;
        // Each step runs only if the one before succeeded, so request() sees the first negative
        // result.
        int result = sd_bus_message_new_method_call(m_bus, &call, kPortalService, kPortalPath, kInterface, "CreateSession");
        if (result >= 0)
            result = sd_bus_message_append(call, "a{sv}", 2, "handle_token", "s", token.c_str(), "session_handle_token", "s",
                                           sessionToken.c_str());
        if (result >= 0)
            result = sd_bus_call(m_bus, call, kCallTimeoutMicroseconds, &error, reply);
        sd_bus_message_unref(call);
        sd_bus_error_free(&error);
        return result;
    });
    if (!created)
        return makeUnexpected(created.error());
    // Code 0 is success. Without a handle the session could be neither bound nor closed, so that
    // counts as unavailable too.
    if (created->code != 0 || created->sessionHandle.empty())
        return makeUnexpected(unavailable());
    const std::string session = created->sessionHandle;
    const std::string shortcutId = "orvane-" + std::to_string(signature) + "-" + std::to_string(id);
    std::string bindToken = "orvane" + std::to_string(m_nextToken++);
    auto bound = request([&](sd_bus_message** reply) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* call = nullptr;
        int result = sd_bus_message_new_method_call(m_bus, &call, kPortalService, kPortalPath, kInterface, "BindShortcuts");
        if (result >= 0)
            result = sd_bus_message_append(call, "o", session.c_str());
        // The counts tell sd-bus how many of the following arguments to take: 1 shortcut with 2
        // properties. They must change together with the entries.
        if (result >= 0)
            result = sd_bus_message_append(call, "a(sa{sv})", 1, shortcutId.c_str(), 2, "description", "s", kShortcutDescription,
                                           "preferred_trigger", "s", preferred->c_str());
        if (result >= 0)
            result = sd_bus_message_append(call, "sa{sv}", "", 1, "handle_token", "s", bindToken.c_str());
        if (result >= 0)
            result = sd_bus_call(m_bus, call, kCallTimeoutMicroseconds, &error, reply);
        sd_bus_message_unref(call);
        sd_bus_error_free(&error);
        return result;
    });
    // From here on even a failed call ends as kRefused, so trouble with one shortcut does not mark
    // the whole registrar unavailable.
    bool accepted = bound && bound->code == 0;
    if (accepted) {
        accepted = false;
        // Code 0 alone is not enough: with an empty list accepted stays false.
        for (const auto& bid : bound->shortcutIds)
            accepted = accepted || bid == shortcutId;
    }
    if (!accepted) {
        // Called directly instead of through perform(), because this already is the bus thread.
        closeSession(session);
        return makeUnexpected(failure(kRefused, "The desktop refused the shortcut"));
    }
    return Bound{session, shortcutId, signature, id};
}

// Runs on the bus thread. The outcome is ignored, since by now the session is either gone from
// m_bound or was never stored there.
void PortalHotKeyRegistrar::closeSession(const std::string& session)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_call_method(m_bus, kPortalService, session.c_str(), kSessionInterface, "Close", &error, nullptr, "");
    sd_bus_error_free(&error);
}

// Reads a code and then a dictionary of results. A message without a path or a code is dropped,
// and request() then runs into its deadline.
void PortalHotKeyRegistrar::handleResponse(sd_bus_message* message)
{
    const char* path = sd_bus_message_get_path(message);
    if (!path)
        return;
    Response response;
    if (sd_bus_message_read(message, "u", &response.code) < 0)
        return;
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") >= 0) {
        while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
            const char* key = nullptr;
            // Without a readable key the entry cannot be interpreted, so parsing stops and what
            // was read so far is kept.
            if (sd_bus_message_read(message, "s", &key) < 0 || !key)
                break;
            std::string name = key;
            if (name == "session_handle") {
                response.sessionHandle = readStringVariant(message).value_or("");
            } else if (name == "shortcuts") {
                response.shortcutIds = readShortcutIds(message);
            } else {
                sd_bus_message_skip(message, "v");
            }
            sd_bus_message_exit_container(message);
        }
        sd_bus_message_exit_container(message);
    }
    m_responses[path] = std::move(response);
}

// Only the first two arguments are read. A press counts when both its session and its shortcut id
// belong to one entry of m_bound.
void PortalHotKeyRegistrar::handleActivated(sd_bus_message* message)
{
    const char* session = nullptr;
    const char* shortcutId = nullptr;
    if (sd_bus_message_read(message, "os", &session, &shortcutId) < 0 || !session || !shortcutId)
        return;
    PressHandler handler;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pressed;
    {
        MutexLock lock(m_mutex);
        for (const auto& [registration, bound] : m_bound) {
            if (bound.session == session && bound.shortcutId == shortcutId) {
                pressed = std::make_pair(bound.signature, bound.id);
                // Copied under the lock, so setPressHandler() may replace it at any time; a press
                // already queued keeps the old handler.
                handler = m_pressHandler;
            }
        }
    }
    // The handler runs on the press queue and not on the bus thread, because registerHotKey() and
    // unregisterHotKey() block until the bus thread has done their job.
    if (pressed && handler)
        m_pressQueue->async([handler = std::move(handler), pressed] { handler(pressed->first, pressed->second); });
}
