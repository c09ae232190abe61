// The global shortcuts through a fake desktop portal (org.freedesktop.portal.GlobalShortcuts) on the
// test's own session bus (the ctest runs this under dbus-run-session): a registration is a session with
// one bound shortcut in the desktop's notation, the portal's Activated signal reaches the press handler
// on the press queue, a release closes the session, a refusal is a refusal, and a bus without the portal
// gives the text the user sees.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <thread>

#include <systemd/sd-bus.h>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/HotKeys/PortalHotKeyRegistrar.h"
#include "tests/support/WaitFor.h"

namespace {

// The fake exports its interface at this path and also emits Activated from it, so the registrar
// meets one object for the calls and for the signal.
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

// The portal's GlobalShortcuts interface, answering each request with its Response signal from a thread
// of its own, and its sessions' Close.
class FakeShortcutsPortal {
public:
    // noSession: every CreateSession is answered with a failure and no session.
    enum class Answer { bind, refuse, leaveOut, noSession };

    // If the bus cannot be opened, construction stops with m_ready false and no thread, which is
    // why the tests assert ready() first. The objects are added before the name is requested, so a
    // client that sees the name also finds the interface. The thread starts last, and from then
    // until the destructor has joined it the connection is used on that thread alone.
    explicit FakeShortcutsPortal(Answer answer) : m_answer(answer)
    {
        if (sd_bus_open_user(&m_bus) < 0)
            return;
        // Static because sd-bus keeps pointing at the table for as long as the slot lives instead
        // of copying it.
        static const sd_bus_vtable portal[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_PROPERTY("version", "u", &FakeShortcutsPortal::version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
            SD_BUS_METHOD("CreateSession", "a{sv}", "o", &FakeShortcutsPortal::createSession, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("BindShortcuts", "oa(sa{sv})sa{sv}", "o", &FakeShortcutsPortal::bindShortcuts, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("Activated", "osta{sv}", 0),
            SD_BUS_VTABLE_END,
        };
        static const sd_bus_vtable session[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Close", "", "", &FakeShortcutsPortal::close, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END,
        };
        sd_bus_add_object_vtable(m_bus, &m_portalSlot, kPath, kInterface, portal, this);
        // Session paths are built from the client's own token and are not known here. A fallback
        // table answers for any path below this prefix, and close() reads from the message which
        // session was meant.
        sd_bus_add_fallback_vtable(m_bus, &m_sessionSlot, "/org/freedesktop/portal/desktop/session",
                                   "org.freedesktop.portal.Session", session, nullptr, this);
        // Without flags the request fails when another connection already owns the name, so a
        // leftover fake or a real portal on the bus shows as not ready.
        m_ready = sd_bus_request_name(m_bus, "org.freedesktop.portal.Desktop", 0) >= 0;
        m_thread = std::thread([this] {
            // activate() runs on the test's thread and just appends to a vector, which does not
            // wake the bus. The wait below is therefore limited to 20,000 microseconds, so an
            // activation is sent after about 20 ms at the latest when the bus is otherwise idle.
            while (!m_stop) {
                sendPending();
                // A positive result means a message was handled, perhaps a request that queued an
                // answer. Going round again at once sends that answer without waiting first.
                if (sd_bus_process(m_bus, nullptr) > 0)
                    continue;
                sd_bus_wait(m_bus, 20'000);
            }
        });
    }
    // The order matters: the thread is stopped and joined before the slots and the connection it
    // uses are released. Closing the connection also gives up the portal's name, which the next
    // fake, or the test without a portal, needs to be free.
    ~FakeShortcutsPortal()
    {
        m_stop = true;
        // The thread was never started if the bus could not be opened, and joining it then would
        // throw. The unref calls below accept the null pointers left in that case.
        if (m_thread.joinable())
            m_thread.join();
        sd_bus_slot_unref(m_portalSlot);
        sd_bus_slot_unref(m_sessionSlot);
        sd_bus_flush_close_unref(m_bus);
    }
    bool ready() const { return m_ready; }

    // The desktop reports a press of the shortcut bound in the session.
    void activate(const std::string& session, const std::string& shortcutId)
    {
        // The signal is not sent here, because the connection belongs to the portal's thread.
        // sendPending() picks the pair up on its next round.
        std::lock_guard lock(m_mutex);
        m_activations.emplace_back(session, shortcutId);
    }
    // What a client asked for in BindShortcuts. It is recorded under Answer::bind alone, so a
    // refused or left-out shortcut does not show up in bindings().
    struct Binding {
        std::string session;
        std::string id;
        std::string description;
        std::string preferredTrigger;
    };
    // Returns a copy made under the lock, since the portal's thread may append while the test
    // looks at the result. Entries stay after their session is closed, so an index remains valid
    // for the whole test.
    std::vector<Binding> bindings() const
    {
        std::lock_guard lock(m_mutex);
        return m_bindings;
    }
    std::set<std::string> closed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    int sessionRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_sessionRequests;
    }

private:
    // An answer that waits to be sent as a Response signal. An empty session or an unset boundId
    // leaves the matching entry out of the signal's results.
    struct Pending {
        std::string request;
        // 0 means success. The fake uses 1 for a refused binding and 2 for a session that could
        // not be made.
        std::uint32_t code = 0;
        std::string session;                // CreateSession's answer
        std::optional<std::string> boundId;  // BindShortcuts' answer
    };

    static int version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
    {
        return sd_bus_message_append(reply, "u", 1u);
    }

    // The value of `key` among the a{sv} options read next (a text), skipping the others.
    static std::map<std::string, std::string> readOptions(sd_bus_message* message)
    {
        std::map<std::string, std::string> options;
        // An unreadable array gives an empty map. Callers look options up with [], so a missing
        // option reads as an empty text and not as an error.
        if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0)
            return options;
        // Entering returns 0 at the end of the array, which ends the loop.
        while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(message, "s", &key);
            const char* value = nullptr;
            // A value that is not a text makes the read fail. It must then be skipped, or the
            // entry could not be left and the rest of the message would be read out of step.
            if (sd_bus_message_read(message, "v", "s", &value) < 0)
                sd_bus_message_skip(message, "v");
            if (key && value)
                options[key] = value;
            sd_bus_message_exit_container(message);
        }
        sd_bus_message_exit_container(message);
        return options;
    }

    // The request path comes from the client's handle_token, which lets the client know the path
    // before it calls: the token "t1" gives ".../request/test/t1". The call returns that path at
    // once, and the outcome follows in a Response signal from sendPending().
    static int createSession(sd_bus_message* message, void* context, sd_bus_error*)
    {
        auto* self = static_cast<FakeShortcutsPortal*>(context);
        auto options = readOptions(message);
        std::string request = std::string("/org/freedesktop/portal/desktop/request/test/") + options["handle_token"];
        std::string session = std::string("/org/freedesktop/portal/desktop/session/test/") + options["session_handle_token"];
        // The reply goes out here and the Response on a later round of the same thread, so the
        // client receives the request path before the signal that concludes it.
        int replied = sd_bus_reply_method_return(message, "o", request.c_str());
        std::lock_guard lock(self->m_mutex);
        // Failed requests count too, which lets a test see whether the registrar asked again after
        // a failure.
        ++self->m_sessionRequests;
        if (self->m_answer == Answer::noSession)
            self->m_pending.push_back({request, 2, "", std::nullopt});
        else
            self->m_pending.push_back({request, 0, session, std::nullopt});
        return replied;
    }

    // The arguments have to be read in the order of the signature "oa(sa{sv})sa{sv}": session,
    // shortcuts, parent window, options. The handle_token needed for the answer is in the last
    // one.
    static int bindShortcuts(sd_bus_message* message, void* context, sd_bus_error*)
    {
        auto* self = static_cast<FakeShortcutsPortal*>(context);
        const char* session = nullptr;
        sd_bus_message_read(message, "o", &session);
        Binding binding{session ? session : "", "", "", ""};
        if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "(sa{sv})") >= 0) {
            while (sd_bus_message_enter_container(message, SD_BUS_TYPE_STRUCT, "sa{sv}") > 0) {
                const char* id = nullptr;
                sd_bus_message_read(message, "s", &id);
                auto options = readOptions(message);
                // Each round overwrites the same binding, so a list of several shortcuts would
                // leave its last one. The tests expect one shortcut per session.
                binding.id = id ? id : "";
                binding.description = options["description"];
                binding.preferredTrigger = options["preferred_trigger"];
                sd_bus_message_exit_container(message);
            }
            sd_bus_message_exit_container(message);
        }
        // The parent window is not used, but reading it moves the message on to the options behind
        // it.
        const char* parent = nullptr;
        sd_bus_message_read(message, "s", &parent);
        auto options = readOptions(message);
        std::string request = std::string("/org/freedesktop/portal/desktop/request/test/") + options["handle_token"];
        int replied = sd_bus_reply_method_return(message, "o", request.c_str());
        std::lock_guard lock(self->m_mutex);
        // Answer::leaveOut takes the code 0 as well but gets no boundId: the request succeeds and
        // its result does not name the shortcut. A client that checked the code alone would take
        // it for bound.
        Pending pending{request, self->m_answer == Answer::refuse ? 1u : 0u, "", std::nullopt};
        // The binding is recorded before its Response can be sent, so a test whose registration
        // has succeeded finds it in bindings() without waiting.
        if (self->m_answer == Answer::bind) {
            pending.boundId = binding.id;
            self->m_bindings.push_back(binding);
        }
        self->m_pending.push_back(pending);
        return replied;
    }

    static int close(sd_bus_message* message, void* context, sd_bus_error*)
    {
        auto* self = static_cast<FakeShortcutsPortal*>(context);
        {
            // Recorded before the reply is sent, so a caller that waited for the reply finds the
            // session in closed(). The inner block releases the lock before the bus is used again.
            std::lock_guard lock(self->m_mutex);
            self->m_closed.insert(sd_bus_message_get_path(message));
        }
        return sd_bus_reply_method_return(message, "");
    }

    // On the portal's thread: the Response signals of answered requests, then the activations.
    void sendPending()
    {
        std::vector<Pending> pending;
        std::vector<std::pair<std::string, std::string>> activations;
        {
            // The queues are emptied by swapping under the lock and sent without it, so the test's
            // thread is not held up while signals are written.
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
            activations.swap(m_activations);
        }
        for (const auto& answer : pending) {
            sd_bus_message* signal = nullptr;
            sd_bus_message_new_signal(m_bus, &signal, answer.request.c_str(), "org.freedesktop.portal.Request", "Response");
            sd_bus_message_append(signal, "u", answer.code);
            // The results array is opened for a failure too, because the signal's signature
            // "ua{sv}" requires it even when it is empty.
            sd_bus_message_open_container(signal, SD_BUS_TYPE_ARRAY, "{sv}");
            // The handle is sent as a text ("s") and not as an object path, so the registrar has
            // to read it as one.
            if (!answer.session.empty())
                sd_bus_message_append(signal, "{sv}", "session_handle", "s", answer.session.c_str());
            if (answer.boundId) {
                // The entry is opened by hand because its variant holds a whole array of structs.
                // In the append below, the first 1 is the number of shortcuts and the second the
                // number of options of that shortcut.
                sd_bus_message_open_container(signal, SD_BUS_TYPE_DICT_ENTRY, "sv");
                sd_bus_message_append(signal, "s", "shortcuts");
                sd_bus_message_open_container(signal, SD_BUS_TYPE_VARIANT, "a(sa{sv})");
                sd_bus_message_append(signal, "a(sa{sv})", 1, answer.boundId->c_str(), 1, "trigger_description", "s", "Super+Shift+Space");
                sd_bus_message_close_container(signal);
                sd_bus_message_close_container(signal);
            }
            sd_bus_message_close_container(signal);
            sd_bus_send(m_bus, signal, nullptr);
            sd_bus_message_unref(signal);
        }
        for (const auto& [session, id] : activations) {
            // The 1 is a fixed timestamp, and the final 0 is the length of the options array, so
            // no options follow.
            sd_bus_emit_signal(m_bus, kPath, kInterface, "Activated", "osta{sv}", session.c_str(), id.c_str(),
                               std::uint64_t{1}, 0);
        }
    }

    const Answer m_answer;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_portalSlot = nullptr;
    sd_bus_slot* m_sessionSlot = nullptr;
    bool m_ready = false;
    // Guards the containers and the counter below, which the test's thread and the portal's thread
    // share. It is mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::vector<Pending> m_pending;
    std::vector<std::pair<std::string, std::string>> m_activations;
    std::vector<Binding> m_bindings;
    std::set<std::string> m_closed;
    int m_sessionRequests = 0;
    // Written by the destructor and read by the loop on the portal's thread without the mutex,
    // hence atomic.
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Looks just at the environment. An address that leads nowhere still counts as a bus here and
// fails later at ready().
bool haveBus() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

constexpr HotKeyGrab kSuperShiftSpace{HotKeyRegistrar::kSuper | HotKeyRegistrar::kShift, 0x20};

}  // namespace

TEST(PortalHotKeyRegistrar, BindsASessionPerShortcutAndDeliversItsPresses)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    FakeShortcutsPortal portal(FakeShortcutsPortal::Answer::bind);
    ASSERT_TRUE(portal.ready());
    // The test keeps the queue so that the handler can ask whether it runs on it, and so that the
    // queue can be drained at the end.
    auto queue = DispatchQueue::createSerial("com.orvane.test.hotkeys.presses");
    auto registrar = PortalHotKeyRegistrar::create(queue);
    ASSERT_TRUE(registrar) << registrar.error().message;
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> presses;
    std::atomic<bool> onPressQueue = true;
    (*registrar)->setPressHandler([&](std::uint32_t signature, std::uint32_t id) {
        // Combined with the earlier value, so a single press on a wrong queue keeps the flag false
        // whatever follows.
        onPressQueue = onPressQueue && queue->isCurrent();
        std::lock_guard lock(mutex);
        presses.emplace_back(signature, id);
    });

    auto registration = (*registrar)->registerHotKey(kSuperShiftSpace, 0x6f736368, 1);
    ASSERT_TRUE(registration) << registration.error().message;
    auto bindings = portal.bindings();
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].preferredTrigger, "LOGO+SHIFT+space");
    EXPECT_EQ(bindings[0].description, "Open search");

    // The session and the id are taken from what the portal recorded, so the test does not depend
    // on how the registrar names them.
    portal.activate(bindings[0].session, bindings[0].id);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !presses.empty();
    }));
    {
        std::lock_guard lock(mutex);
        // The handler gets back the signature and the id given at registration, not the text id
        // used on the bus.
        EXPECT_EQ(presses.front(), std::make_pair(std::uint32_t{0x6f736368}, std::uint32_t{1}));
    }
    EXPECT_TRUE(onPressQueue);

    ASSERT_TRUE((*registrar)->unregisterHotKey(*registration));
    EXPECT_TRUE(portal.closed().contains(bindings[0].session)) << "a release closes the shortcut's session";
    EXPECT_FALSE((*registrar)->unregisterHotKey(*registration)) << "released once only";

    // A second shortcut gets a session of its own, which closes with the registrar.
    auto second = (*registrar)->registerHotKey({HotKeyRegistrar::kSuper | HotKeyRegistrar::kAlt, 'k'}, 0x6f736368, 2);
    ASSERT_TRUE(second) << second.error().message;
    bindings = portal.bindings();
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[1].preferredTrigger, "LOGO+ALT+k");
    EXPECT_NE(bindings[1].session, bindings[0].session);
    // Destroying the registrar must have closed its session by the time reset() returns, as the
    // next line checks without waiting.
    registrar->reset();
    EXPECT_TRUE(portal.closed().contains(bindings[1].session));
    // An empty block on the serial queue returns after the blocks before it have run. A handler
    // still queued would otherwise touch the mutex and the vector after they are gone.
    queue->sync([] {});
}

TEST(PortalHotKeyRegistrar, ARefusalOrALeftOutShortcutIsARefusal)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    // One answer fails with code 1, the other succeeds without naming the shortcut, and both must
    // end as kRefused. The fake is built anew in each round, and its destruction frees the bus
    // name for the next. The registrar, declared after it, is destroyed first, while the fake
    // still answers.
    for (auto answer : {FakeShortcutsPortal::Answer::refuse, FakeShortcutsPortal::Answer::leaveOut}) {
        SCOPED_TRACE(answer == FakeShortcutsPortal::Answer::refuse ? "refused" : "left out");
        FakeShortcutsPortal portal(answer);
        ASSERT_TRUE(portal.ready());
        auto registrar = PortalHotKeyRegistrar::create(DispatchQueue::createSerial("com.orvane.test.hotkeys.presses"));
        ASSERT_TRUE(registrar) << registrar.error().message;
        auto registration = (*registrar)->registerHotKey(kSuperShiftSpace, 0x6f736368, 1);
        ASSERT_FALSE(registration);
        EXPECT_EQ(registration.error().code, HotKeyRegistrar::kRefused);
        // CreateSession succeeded before the binding failed, so there is a session that would stay
        // open if the registrar did not close it.
        EXPECT_EQ(portal.closed().size(), 1u) << "the refused session is closed";
        EXPECT_FALSE((*registrar)->registerHotKey({HotKeyRegistrar::kSuper, 0xff0d}, 1, 1)) << "a key the desktop cannot name";
    }
}

// A portal that answers for the interface but makes no session: the session has no global shortcuts,
// which the registrar then tells, and it asks the portal no more.
TEST(PortalHotKeyRegistrar, APortalThatMakesNoSessionLeavesTheSessionWithoutShortcuts)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    FakeShortcutsPortal portal(FakeShortcutsPortal::Answer::noSession);
    ASSERT_TRUE(portal.ready());
    auto registrar = PortalHotKeyRegistrar::create(DispatchQueue::createSerial("com.orvane.test.hotkeys.presses"));
    ASSERT_TRUE(registrar) << registrar.error().message;
    // Creating the registrar does not try a session, so no reason is known until the first
    // registration fails.
    EXPECT_FALSE((*registrar)->unavailableReason());
    // The second attempt must give the same error from what the registrar remembers, which the
    // single session request below confirms.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto registration = (*registrar)->registerHotKey(kSuperShiftSpace, 0x6f736368, 1);
        ASSERT_FALSE(registration);
        EXPECT_EQ(registration.error().code, HotKeyRegistrar::kUnavailable);
    }
    EXPECT_EQ((*registrar)->unavailableReason(), std::optional<std::string>(HotKeyRegistrar::kUnavailableText));
    EXPECT_EQ(portal.sessionRequests(), 1);
}

TEST(PortalHotKeyRegistrar, WithoutThePortalShortcutsAreUnavailable)
{
    if (!haveBus())
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    // No fake is started here, so the portal's name must have no owner on the bus. The failure
    // then comes from create() itself and not from the first registration.
    auto registrar = PortalHotKeyRegistrar::create(DispatchQueue::createSerial("com.orvane.test.hotkeys.presses"));
    ASSERT_FALSE(registrar);
    EXPECT_EQ(registrar.error().code, HotKeyRegistrar::kUnavailable);
    // The sentence is written out, so any change to what the user reads fails the test.
    EXPECT_EQ(registrar.error().message, "Global keyboard shortcuts are not available in this desktop session.");
}

TEST(PortalHotKeyRegistrar, TriggersInTheDesktopsNotation)
{
    struct Case {
        HotKeyGrab grab;
        std::optional<std::string> trigger;
    };
    // Modifiers come first, joined with "+", and the key follows: Super and Shift with 0x20 give
    // "LOGO+SHIFT+space", while letters and digits stand for themselves. The key 0xff0d has no
    // notation here, and the result is then empty, not a trigger cut short after "LOGO+".
    const Case cases[] = {
        {{HotKeyRegistrar::kSuper | HotKeyRegistrar::kShift, 0x20}, "LOGO+SHIFT+space"},
        {{HotKeyRegistrar::kControl | HotKeyRegistrar::kAlt, 'f'}, "CTRL+ALT+f"},
        {{HotKeyRegistrar::kSuper, '7'}, "LOGO+7"},
        {{HotKeyRegistrar::kSuper, 0xff0d}, std::nullopt},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(PortalHotKeyRegistrar::trigger(testCase.grab), testCase.trigger);
}
