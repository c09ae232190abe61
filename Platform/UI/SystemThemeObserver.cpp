/*
 * Finds out whether the desktop is light or dark and tells observers when that changes. A
 * background thread asks the portal for the current value and then handles its change signals,
 * while an event filter on the Qt application reports palette changes. Both paths end in
 * publish(), which moves to the main queue and drops a value equal to the last one sent. The
 * thread and the callers share their state under m_mutex, which is released before an observer or
 * handler is called.
 */
#include "Platform/UI/SystemThemeObserver.h"

#include <chrono>
#include <cstring>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <systemd/sd-bus.h>

#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr std::uint64_t kBusWaitMicroseconds = 200'000;  // the watcher notices the end this quickly

// Reads a variant holding a uint32, possibly wrapped in a second variant (the older Read method).
std::optional<std::uint32_t> readColorScheme(sd_bus_message* message)
{
    // Two rounds fit both reply shapes. For ReadOne, round 0 enters the variant and round 1 reads
    // the uint32. For Read, the two rounds enter the two variants and the number is read after the
    // loop. Any other type gives nullopt.
    for (int depth = 0; depth < 2; ++depth) {
        char type = 0;
        const char* contents = nullptr;
        if (sd_bus_message_peek_type(message, &type, &contents) <= 0)
            return std::nullopt;
        if (type == SD_BUS_TYPE_VARIANT) {
            if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0)
                return std::nullopt;
            continue;
        }
        if (type == SD_BUS_TYPE_UINT32) {
            std::uint32_t value = 0;
            if (sd_bus_message_read_basic(message, SD_BUS_TYPE_UINT32, &value) < 0)
                return std::nullopt;
            return value;
        }
        return std::nullopt;
    }
    std::uint32_t value = 0;
    if (sd_bus_message_read_basic(message, SD_BUS_TYPE_UINT32, &value) < 0)
        return std::nullopt;
    return value;
}

// Follows the palette when no portal answers: Qt sends ApplicationPaletteChange on a theme switch.
class PaletteWatcher : public QObject {
public:
    explicit PaletteWatcher(std::function<void()> changed) : m_changed(std::move(changed)) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // A filter on the application sees the events of its other objects too, so the receiver is
        // checked as well. Returning false lets the event go on to that receiver.
        if (event->type() == QEvent::ApplicationPaletteChange && object == qApp)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

}  // namespace

// Ends one registration when it is destroyed. The owner is held weakly, so a token neither keeps
// it alive nor reaches into it after its end.
class SystemThemeObserver::Token : public SystemThemeObservationToken {
public:
    Token(std::weak_ptr<SystemThemeObserver> owner, int identifier) : m_owner(std::move(owner)), m_identifier(identifier) {}
    ~Token() override
    {
        if (auto owner = m_owner.lock())
            owner->removeObserver(m_identifier);
    }

private:
    std::weak_ptr<SystemThemeObserver> m_owner;
    int m_identifier;
};

const std::shared_ptr<SystemThemeObserver>& SystemThemeObserver::shared()
{
    static const std::shared_ptr<SystemThemeObserver> observer = create();
    return observer;
}

std::shared_ptr<SystemThemeObserver> SystemThemeObserver::create()
{
    std::shared_ptr<SystemThemeObserver> made(new SystemThemeObserver());
    // Kept out of the constructor because start() calls weak_from_this(), which gives an empty
    // pointer until a shared_ptr owns the object.
    made->start();
    return made;
}

SystemThemeObserver::SystemThemeObserver() = default;

SystemThemeObserver::~SystemThemeObserver()
{
    // The thread works on this object through a plain this, so it must have ended before the
    // members go. It checks m_stop between bus steps, and a wait already begun lasts 0.2 s at
    // most.
    m_stop = true;
    if (m_watcher.joinable())
        m_watcher.join();
}

void SystemThemeObserver::start()
{
    if (qApp) {
        // The filter belongs to the application and can outlive this object, hence the weak
        // reference.
        std::weak_ptr<SystemThemeObserver> weakSelf = weak_from_this();
        auto* watcher = new PaletteWatcher([weakSelf] {
            if (auto self = weakSelf.lock())
                self->publish(self->appearance());
        });
        watcher->setParent(qApp);  // the application deletes it with itself
        qApp->installEventFilter(watcher);
    }
    m_watcher = std::thread([this] { watchBus(); });
}

SystemAppearance SystemThemeObserver::appearanceFromColorScheme(std::uint32_t colorScheme)
{
    return colorScheme == 1 ? SystemAppearance::dark : SystemAppearance::light;
}

SystemAppearance SystemThemeObserver::paletteAppearance()
{
    // With no application there is no palette to ask, and the answer is light.
    if (!qApp)
        return SystemAppearance::light;
    auto window = QApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255: 127 still counts as dark, 128 as light.
    return window.lightness() < 128 ? SystemAppearance::dark : SystemAppearance::light;
}

SystemAppearance SystemThemeObserver::appearance() const
{
    {
        MutexLock lock(m_mutex);
        // Empty until the portal has given a value once; after that the palette no longer decides.
        if (m_portalAppearance)
            return *m_portalAppearance;
    }
    return paletteAppearance();
}

std::shared_ptr<SystemThemeObservationToken> SystemThemeObserver::registerObserver(Observer observer)
{
    int identifier = 0;
    {
        MutexLock lock(m_mutex);
        identifier = m_nextIdentifier++;
        m_observers[identifier] = observer;
    }
    // Told the current appearance at once, outside the lock.
    if (observer)
        observer(appearance());
    return std::make_shared<Token>(weak_from_this(), identifier);
}

void SystemThemeObserver::setBusErrorHandler(BusErrorHandler handler)
{
    std::optional<Error> error;
    {
        // The handler is stored and the error read under one lock, and watchBus() does the reverse
        // under the same lock. Whichever comes second sees the first, so the error is neither
        // missed nor reported from both sides.
        MutexLock lock(m_mutex);
        m_busErrorHandler = handler;
        error = m_busError;
    }
    if (error && handler)
        reportBusError(std::move(handler), std::move(*error));
}

void SystemThemeObserver::reportBusError(BusErrorHandler handler, Error error)
{
    DispatchQueue::main()->async([handler = std::move(handler), error = std::move(error)] { handler(error); });
}

void SystemThemeObserver::removeObserver(int identifier)
{
    MutexLock lock(m_mutex);
    m_observers.erase(identifier);
}

void SystemThemeObserver::publish(SystemAppearance appearance)
{
    // The task may run after the last owner has let go, so it holds no strong reference and does
    // nothing then.
    std::weak_ptr<SystemThemeObserver> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, appearance] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        std::vector<Observer> observers;
        {
            MutexLock lock(self->m_mutex);
            // The portal and the palette can both report one switch; the second report stops here.
            // At first m_lastPublished is empty, so the first value goes out even if it equals
            // what observers were told on registering.
            if (self->m_lastPublished == appearance)
                return;
            self->m_lastPublished = appearance;
            // Copied so that the calls run without the lock: an observer may register another or
            // drop a token, and both take m_mutex.
            for (const auto& [identifier, observer] : self->m_observers)
                observers.push_back(observer);
        }
        for (const auto& observer : observers)
            observer(appearance);
    });
}

void SystemThemeObserver::watchBus()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0 || !bus) {
        auto error = Error::make(kErrorDomain, noSessionBus, "No session bus; the appearance follows the palette");
        BusErrorHandler handler;
        {
            MutexLock lock(m_mutex);
            m_busError = error;
            handler = m_busErrorHandler;
        }
        if (handler)
            reportBusError(std::move(handler), std::move(error));
        // The thread ends here, which leaves the palette filter as the only source of changes.
        return;
    }
    auto setPortal = [this](std::uint32_t scheme) {
        auto appearance = appearanceFromColorScheme(scheme);
        {
            MutexLock lock(m_mutex);
            m_portalAppearance = appearance;
        }
        publish(appearance);
    };
    // ReadOne answers the value itself; older portals have only Read, which wraps it in one more variant.
    for (const char* method : {"ReadOne", "Read"}) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int called = sd_bus_call_method(bus, kPortalService, kPortalPath, kSettingsInterface, method, &error, &reply,
                                        "ss", kNamespace, kKey);
        // A call that succeeds ends the search even if its value cannot be read; only a failed
        // call leads to the next method.
        if (called >= 0) {
            if (auto scheme = readColorScheme(reply))
                setPortal(*scheme);
            sd_bus_message_unref(reply);
            sd_bus_error_free(&error);
            break;
        }
        sd_bus_error_free(&error);
    }
    // sd-bus takes a plain function pointer, so this lambda captures nothing and reaches setPortal
    // through the context pointer.
    auto onChanged = [](sd_bus_message* message, void* context, sd_bus_error*) -> int {
        const char* space = nullptr;
        const char* key = nullptr;
        if (sd_bus_message_read(message, "ss", &space, &key) < 0 || !space || !key)
            return 0;
        // SettingChanged is sent for other settings as well; only the colour scheme matters here.
        if (std::strcmp(space, kNamespace) != 0 || std::strcmp(key, kKey) != 0)
            return 0;
        if (auto scheme = readColorScheme(message))
            (*static_cast<std::function<void(std::uint32_t)>*>(context))(*scheme);
        return 0;
    };
    // The match keeps the address of this local, so it must live until the slot is released below.
    std::function<void(std::uint32_t)> changed = setPortal;
    sd_bus_slot* slot = nullptr;
    sd_bus_match_signal(bus, &slot, nullptr, kPortalPath, kSettingsInterface, "SettingChanged", onChanged, &changed);
    while (!m_stop) {
        int processed = sd_bus_process(bus, nullptr);
        if (processed < 0)
            break;
        // A message was handled and more may be queued, so process again before waiting.
        if (processed > 0)
            continue;
        sd_bus_wait(bus, kBusWaitMicroseconds);
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}
