// The desktop portal's Settings interface with one value, "org.freedesktop.appearance" "color-scheme",
// on the session bus under "org.freedesktop.portal.Desktop": answered and announced (SettingChanged)
// from a thread of its own. ready() is false when the bus or the name is not to be had.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include <systemd/sd-bus.h>

class FakeSettingsPortal {
public:
    explicit FakeSettingsPortal(std::uint32_t scheme) : m_scheme(scheme)
    {
        if (sd_bus_open_user(&m_bus) < 0)
            return;
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("ReadOne", "ss", "v", &FakeSettingsPortal::readOne, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
            SD_BUS_VTABLE_END,
        };
        sd_bus_add_object_vtable(m_bus, &m_slot, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                 vtable, this);
        m_ready = sd_bus_request_name(m_bus, "org.freedesktop.portal.Desktop", 0) >= 0;
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (m_pending.exchange(false)) {
                    sd_bus_emit_signal(m_bus, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                       "SettingChanged", "ssv", "org.freedesktop.appearance", "color-scheme", "u",
                                       m_scheme.load());
                }
                if (sd_bus_process(m_bus, nullptr) > 0)
                    continue;
                sd_bus_wait(m_bus, 20'000);
            }
        });
    }
    ~FakeSettingsPortal()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        sd_bus_slot_unref(m_slot);
        sd_bus_flush_close_unref(m_bus);
    }
    FakeSettingsPortal(const FakeSettingsPortal&) = delete;
    FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;

    bool ready() const { return m_ready; }
    // 0 no preference, 1 prefers dark, 2 prefers light; announced at once.
    void change(std::uint32_t scheme)
    {
        m_scheme = scheme;
        m_pending = true;
    }

private:
    static int readOne(sd_bus_message* message, void* context, sd_bus_error*)
    {
        auto* self = static_cast<FakeSettingsPortal*>(context);
        return sd_bus_reply_method_return(message, "v", "u", self->m_scheme.load());
    }

    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slot = nullptr;
    bool m_ready = false;
    std::atomic<std::uint32_t> m_scheme;
    std::atomic<bool> m_pending = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};
