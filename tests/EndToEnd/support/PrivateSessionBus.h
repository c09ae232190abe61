// A session bus of one test's home: dbus-daemon with a configuration of its own (no activatable
// services, so nothing of the desktop is started on it), ended with the object.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/ChildProcesses.h"

namespace orvane_test {

class PrivateSessionBus {
public:
    // Starts the bus on a socket in the folder; succeeds once the socket is there.
    testing::AssertionResult start(const std::filesystem::path& folder)
    {
        auto socket = folder / "bus";
        m_address = "unix:path=" + socket.string();
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>" << m_address << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
        if (!m_daemon.start("/usr/bin/dbus-daemon", {"--config-file=" + (folder / "bus.conf").string(), "--nofork", "--nopidfile", "--nosyslog"},
                            {"PATH=/usr/bin:/bin"}, folder / "bus.txt"))
            return testing::AssertionFailure() << "dbus-daemon did not start";
        if (!waitFor([&] { return std::filesystem::exists(socket) || !m_daemon.isRunning(); }, kRealProcessTimeout,
                     std::chrono::milliseconds(20)) ||
            !std::filesystem::exists(socket))
            return testing::AssertionFailure() << "no bus socket: " << readAll(folder / "bus.txt");
        return testing::AssertionSuccess();
    }
    const std::string& address() const { return m_address; }

    // What the notification service sends when the user clicks a notification: ActionInvoked (id, "default").
    bool clickNotification(std::uint32_t id) const
    {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0)
            return false;
        bool sent = sd_bus_set_address(bus, m_address.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0 &&
                    sd_bus_emit_signal(bus, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked", "us", id,
                                       "default") >= 0;
        sd_bus_flush_close_unref(bus);
        return sent;
    }

private:
    std::string m_address;
    ChildProcess m_daemon;
};

}  // namespace orvane_test
