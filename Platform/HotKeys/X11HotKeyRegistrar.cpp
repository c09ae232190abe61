/*
 * Grabs keys on the root window and turns the X server's key press events into handler calls on a
 * queue. create() connects, loads the keyboard map and starts the reader thread once everything it
 * needs exists. Registering sends a grab for each key code and lock-key variant and records the
 * set in m_grabbed under m_mutex. readEvents() hands presses to deliverPress(), which strips the
 * lock keys and searches that map. An xcb connection can be shared between threads, so callers
 * talk to the server while the reader waits. The destructor wakes and joins the reader before it
 * frees anything.
 */
#include "Platform/HotKeys/X11HotKeyRegistrar.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {
constexpr std::uint32_t kNumLockKeysym = 0xff7f;  // XK_Num_Lock
constexpr std::uint8_t kBadAccess = 10;           // the X error of a grab another client holds
// Presses are compared on these bits alone; lock keys, other modifiers and mouse buttons in an
// event's state are ignored.
constexpr std::uint16_t kRelevantModifiers =
    XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL;

// Super is taken as Mod4 and Alt as Mod1, whatever the server's modifier map says. kSuper | kShift
// gives 0x40 | 0x01 = 0x41.
std::uint16_t xModifiers(std::uint32_t modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & HotKeyRegistrar::kSuper)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & HotKeyRegistrar::kShift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyRegistrar::kAlt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyRegistrar::kControl)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

Error registrarError(int code, std::string message)
{
    return Error::make(HotKeyRegistrar::kErrorDomain, code, std::move(message));
}

// The modifier bit the keyboard map gives NumLock (Mod2 on the usual maps).
std::uint16_t numLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols)
{
    // Stays in force when the map cannot be read, no key carries NumLock, or no modifier row holds
    // that key.
    std::uint16_t mask = XCB_MOD_MASK_2;
    xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols, kNumLockKeysym);
    auto* reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply && numLockCodes) {
        const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The map is eight rows of perModifier key codes, and row n stands for bit 1 << n. With 4
        // codes a row, a match at index 17 lies in row 4, so the mask is 1 << 4 = 0x10, which is
        // Mod2. Unused slots hold 0 and cannot match, since 0 ends the code list.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int index = 0; index < perModifier; ++index)
                for (const xcb_keycode_t* code = numLockCodes; *code != XCB_NO_SYMBOL; ++code)
                    if (map[modifier * perModifier + index] == *code)
                        mask = static_cast<std::uint16_t>(1u << modifier);
    }
    std::free(reply);
    std::free(numLockCodes);
    return mask;
}
}  // namespace

Expected<std::unique_ptr<X11HotKeyRegistrar>> X11HotKeyRegistrar::create(DispatchQueuePtr pressQueue,
                                                                         const std::string& displayName)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    // xcb_connect() reports failure through the connection's error state, and a failed connection
    // must still be disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return makeUnexpected(registrarError(kUnavailable, "no X display"));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Starts at screen 0 and takes screenNumber steps; rem drops to 0 if the display has fewer
    // screens.
    for (int index = 0; index < screenNumber && screens.rem; ++index)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return makeUnexpected(registrarError(kUnavailable, "no X screen"));
    }
    // From here the registrar owns the connection, so the error return below cleans up through the
    // destructor.
    std::unique_ptr<X11HotKeyRegistrar> registrar(
        new X11HotKeyRegistrar(std::move(pressQueue), connection, screens.data->root));
    if (!registrar->m_keySymbols || registrar->m_wakePipe[0] < 0)
        return makeUnexpected(registrarError(kUnavailable, "no keyboard map"));
    // The raw pointer stays valid for the thread because the destructor joins it first.
    registrar->m_reader = std::thread([raw = registrar.get()] { raw->readEvents(); });
    return registrar;
}

X11HotKeyRegistrar::X11HotKeyRegistrar(DispatchQueuePtr pressQueue, xcb_connection_t* connection, std::uint32_t root)
    : m_pressQueue(std::move(pressQueue)), m_connection(connection), m_root(root)
{
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    if (m_keySymbols)
        m_numLockMask = numLockMask(m_connection, m_keySymbols);
    // On failure both ends are marked -1, which create() reports and the destructor skips.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
}

X11HotKeyRegistrar::~X11HotKeyRegistrar()
{
    // The reader sleeps in poll() without a timeout, so it takes a byte in the pipe to wake it.
    // There is no thread to stop if create() gave up early.
    if (m_reader.joinable()) {
        char byte = 0;
        (void)!::write(m_wakePipe[1], &byte, 1);
        m_reader.join();
    }
    for (int descriptor : m_wakePipe)
        if (descriptor >= 0)
            ::close(descriptor);
    if (m_keySymbols)
        xcb_key_symbols_free(m_keySymbols);
    xcb_disconnect(m_connection);  // releases every grab of this client
}

void X11HotKeyRegistrar::setPressHandler(PressHandler handler)
{
    MutexLock lock(m_mutex);
    m_pressHandler = std::move(handler);
}

// A grab matches only its exact modifier state, so each lock combination needs a grab of its own.
// For 0x40 with NumLock at 0x10 the masks are 0x40, 0x42, 0x50 and 0x52.
std::vector<std::uint16_t> X11HotKeyRegistrar::lockVariants(std::uint16_t modifiers) const
{
    auto capsLock = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK);
    return {modifiers, static_cast<std::uint16_t>(modifiers | capsLock), static_cast<std::uint16_t>(modifiers | m_numLockMask),
            static_cast<std::uint16_t>(modifiers | capsLock | m_numLockMask)};
}

// Must walk the same key codes and variants as registerHotKey(), or some grabs would stay behind.
void X11HotKeyRegistrar::ungrab(const Grabbed& grabbed)
{
    for (auto keyCode : grabbed.keyCodes)
        for (auto modifiers : lockVariants(grabbed.modifiers))
            xcb_ungrab_key(m_connection, keyCode, m_root, modifiers);
    // xcb buffers requests, so without the flush the keys could stay grabbed until something else
    // is sent.
    xcb_flush(m_connection);
}

Expected<HotKeyRegistrar::Registration> X11HotKeyRegistrar::registerHotKey(HotKeyGrab grab, std::uint32_t signature,
                                                                          std::uint32_t id)
{
    Grabbed grabbed{{}, xModifiers(grab.modifiers), signature, id};
    // One keysym can sit on several keys. The list ends with XCB_NO_SYMBOL and belongs to the
    // caller.
    xcb_keycode_t* keyCodes = xcb_key_symbols_get_keycode(m_keySymbols, grab.keysym);
    for (const xcb_keycode_t* code = keyCodes; code && *code != XCB_NO_SYMBOL; ++code)
        grabbed.keyCodes.push_back(*code);
    std::free(keyCodes);
    if (grabbed.keyCodes.empty())
        return makeUnexpected(registrarError(kUnknownKey, "no key code for keysym " + std::to_string(grab.keysym)));

    // The X round trips run without the lock, so presses keep flowing; the manager registers one hot
    // key at a time.
    std::vector<xcb_void_cookie_t> cookies;
    // All grabs are sent before the first is checked, which avoids a round trip for each: two key
    // codes make 2 x 4 = 8 requests. The asynchronous modes keep keyboard and pointer from
    // freezing after a press.
    for (auto keyCode : grabbed.keyCodes)
        for (auto modifiers : lockVariants(grabbed.modifiers))
            cookies.push_back(xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keyCode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
    std::optional<int> errorCode;
    // xcb holds the error of a checked request until it is asked for, so the loop goes on after a
    // failure. The first code is the one reported.
    for (auto cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            if (!errorCode)
                errorCode = error->error_code;
            std::free(error);
        }
    }
    if (errorCode) {
        // A partial set would work only in some lock states, so all of it is undone. Ungrabbing a
        // combination this client does not hold has no effect.
        ungrab(grabbed);
        if (*errorCode == kBadAccess)
            return makeUnexpected(registrarError(kRefused, "the combination is grabbed by another client"));
        return makeUnexpected(registrarError(kRefused, "the X server refused the grab: error " + std::to_string(*errorCode)));
    }
    MutexLock lock(m_mutex);
    Registration registration = m_nextRegistration++;
    m_grabbed.emplace(registration, std::move(grabbed));
    return registration;
}

Status X11HotKeyRegistrar::unregisterHotKey(Registration registration)
{
    Grabbed released;
    {
        MutexLock lock(m_mutex);
        auto found = m_grabbed.find(registration);
        if (found == m_grabbed.end())
            return makeUnexpected(registrarError(kNotRegistered, "not registered"));
        // Taken out of the map first, so presses stop matching and the X requests run without the
        // lock.
        released = std::move(found->second);
        m_grabbed.erase(found);
    }
    ungrab(released);
    return {};
}

void X11HotKeyRegistrar::readEvents()
{
    const int xcbDescriptor = xcb_get_file_descriptor(m_connection);
    for (;;) {
        // Empties xcb's queue before sleeping, since an event already read from the socket no
        // longer makes the descriptor readable.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks events made with SendEvent; masking it leaves the event type.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                deliverPress(press->detail, press->state);
            }
            std::free(event);
        }
        // A lost connection ends the thread, and the destructor can still join it.
        if (xcb_connection_has_error(m_connection))
            return;
        pollfd descriptors[2] = {{xcbDescriptor, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // An interrupting signal only restarts the loop, as revents are still zero then.
        if (::poll(descriptors, 2, -1) < 0 && errno != EINTR)
            return;
        // The pipe is written only by the destructor, so activity on it means stop and the byte
        // need not be read.
        if (descriptors[1].revents)
            return;
    }
}

void X11HotKeyRegistrar::deliverPress(std::uint8_t keyCode, std::uint16_t state)
{
    // With CapsLock and NumLock on, a state of 0x52 becomes 0x40 and matches a grab stored as
    // 0x40.
    const auto modifiers = static_cast<std::uint16_t>(state & kRelevantModifiers);
    PressHandler handler;
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    {
        MutexLock lock(m_mutex);
        for (const auto& [registration, grabbed] : m_grabbed) {
            if (grabbed.modifiers != modifiers)
                continue;
            for (auto code : grabbed.keyCodes)
                if (code == keyCode) {
                    handler = m_pressHandler;
                    signature = grabbed.signature;
                    id = grabbed.id;
                }
        }
    }
    // Called from the queue without m_mutex, so the handler may itself register or unregister hot
    // keys.
    if (handler && m_pressQueue)
        m_pressQueue->async([handler = std::move(handler), signature, id] { handler(signature, id); });
}
