// A notification daemon on the session bus for tests: owns "org.freedesktop.Notifications", answers
// "Notify" with a new id and records the summary and body of every notification it was given. It closes a
// notification when asked, from its own connection, so the closing reaches a client after the answer to
// that notification's "Notify", as a real daemon's would.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

// Thread-safe: posted(), close(); the bus is served on the daemon's own thread until it goes.
class FakeNotificationDaemon {
public:
    struct Posted {
        std::string summary;
        std::string body;
    };

    // None when there is no session bus or the name is taken.
    static std::unique_ptr<FakeNotificationDaemon> start()
    {
        auto daemon = std::unique_ptr<FakeNotificationDaemon>(new FakeNotificationDaemon());
        if (sd_bus_open_user(&daemon->m_bus) < 0)
            return nullptr;
        return serve(std::move(daemon));
    }
    // The same on the bus at the address (a private session bus of a test), not the process's own.
    static std::unique_ptr<FakeNotificationDaemon> start(const std::string& busAddress)
    {
        auto daemon = std::unique_ptr<FakeNotificationDaemon>(new FakeNotificationDaemon());
        if (sd_bus_new(&daemon->m_bus) < 0 || sd_bus_set_address(daemon->m_bus, busAddress.c_str()) < 0 ||
            sd_bus_set_bus_client(daemon->m_bus, 1) < 0 || sd_bus_start(daemon->m_bus) < 0)
            return nullptr;
        return serve(std::move(daemon));
    }
    ~FakeNotificationDaemon()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        sd_bus_flush_close_unref(m_bus);
    }
    FakeNotificationDaemon(const FakeNotificationDaemon&) = delete;
    FakeNotificationDaemon& operator=(const FakeNotificationDaemon&) = delete;

    std::vector<Posted> posted() const
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }

    // Sends NotificationClosed (the id, reason 2: dismissed by the user) on the daemon's thread, after
    // everything the daemon sent before.
    void close(std::uint32_t id)
    {
        std::lock_guard lock(m_mutex);
        m_closing.push_back(id);
    }

private:
    FakeNotificationDaemon() = default;

    static std::unique_ptr<FakeNotificationDaemon> serve(std::unique_ptr<FakeNotificationDaemon> daemon)
    {
        if (sd_bus_request_name(daemon->m_bus, "org.freedesktop.Notifications", 0) < 0 ||
            sd_bus_add_filter(daemon->m_bus, nullptr, &FakeNotificationDaemon::onMessage, daemon.get()) < 0)
            return nullptr;
        daemon->m_thread = std::thread([raw = daemon.get()] { raw->run(); });
        return daemon;
    }

    static int onMessage(sd_bus_message* message, void* userData, sd_bus_error*)
    {
        auto* self = static_cast<FakeNotificationDaemon*>(userData);
        if (!sd_bus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify"))
            return 0;
        const char *application = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        if (sd_bus_message_read(message, "susss", &application, &replaces, &icon, &summary, &body) < 0)
            return sd_bus_reply_method_errorf(message, "org.freedesktop.DBus.Error.InvalidArgs", "bad call");
        std::uint32_t id = 0;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_posted.push_back({summary ? summary : "", body ? body : ""});
            id = static_cast<std::uint32_t>(self->m_posted.size());
        }
        return sd_bus_reply_method_return(message, "u", id);
    }

    void run()
    {
        while (!m_stop) {
            while (sd_bus_process(m_bus, nullptr) > 0) {
            }
            std::vector<std::uint32_t> closing;
            {
                std::lock_guard lock(m_mutex);
                closing.swap(m_closing);
            }
            for (std::uint32_t id : closing)
                sd_bus_emit_signal(m_bus, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "NotificationClosed",
                                   "uu", id, 2u);
            if (!closing.empty())
                sd_bus_flush(m_bus);
            // Microseconds: bounds how long the end of the daemon and a closing wait.
            sd_bus_wait(m_bus, 20'000);
        }
    }

    sd_bus* m_bus = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Posted> m_posted;
    std::vector<std::uint32_t> m_closing;
};
