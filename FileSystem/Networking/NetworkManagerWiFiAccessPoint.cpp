/*
 * Asks NetworkManager over D-Bus for the hardware address of the access point behind the primary
 * connection. Both overloads open a bus and hand it to readBSSID, which follows object paths from
 * the manager to the active connection and on to the access point. A failed step at any point
 * gives none, so callers cannot tell a wired connection from a service that did not answer.
 */
#include "FileSystem/Networking/NetworkManagerWiFiAccessPoint.h"

#include <memory>

#include <systemd/sd-bus.h>

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kWirelessConnectionType = "802-11-wireless";

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

// A text or object-path property, or none.
std::optional<std::string> property(sd_bus* bus, const std::string& path, const char* interface, const char* name,
                                    char type)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int result = sd_bus_get_property(bus, kService, path.c_str(), interface, name, &error, &reply,
                                     type == 'o' ? "o" : "s");
    sd_bus_error_free(&error);
    if (result < 0)
        return std::nullopt;
    const char* value = nullptr;
    result = sd_bus_message_read_basic(reply, type, &value);
    std::optional<std::string> text;
    // The value points into the reply, so it is copied before the reply is released.
    if (result > 0 && value)
        text = value;
    sd_bus_message_unref(reply);
    return text;
}

// The access point of the primary connection, when it is a Wi-Fi one.
std::optional<std::string> readBSSID(sd_bus* opened)
{
    // Takes ownership first, so every early return below closes the bus.
    std::unique_ptr<sd_bus, BusCloser> bus(opened);
    // The limit applies to each call, not to the whole lookup, which makes up to four in turn.
    sd_bus_set_method_call_timeout(
        bus.get(), std::chrono::duration_cast<std::chrono::microseconds>(NetworkManagerWiFiAccessPoint::kCallTimeout).count());
    auto connection = property(bus.get(), kManagerPath, "org.freedesktop.NetworkManager", "PrimaryConnection", 'o');
    // NetworkManager gives the path "/" when there is no such object.
    if (!connection || *connection == "/")
        return std::nullopt;
    auto type = property(bus.get(), *connection, "org.freedesktop.NetworkManager.Connection.Active", "Type", 's');
    // A type that could not be read also compares unequal and ends here.
    if (type != kWirelessConnectionType)
        return std::nullopt;
    auto accessPoint =
        property(bus.get(), *connection, "org.freedesktop.NetworkManager.Connection.Active", "SpecificObject", 'o');
    if (!accessPoint || *accessPoint == "/")
        return std::nullopt;
    auto bssid = property(bus.get(), *accessPoint, "org.freedesktop.NetworkManager.AccessPoint", "HwAddress", 's');
    if (!bssid || bssid->empty())
        return std::nullopt;
    return bssid;
}

}  // namespace

std::optional<std::string> NetworkManagerWiFiAccessPoint::currentBSSID()
{
    sd_bus* opened = nullptr;
    if (sd_bus_open_system(&opened) < 0)
        return std::nullopt;
    return readBSSID(opened);
}

std::optional<std::string> NetworkManagerWiFiAccessPoint::currentBSSID(const std::string& busAddress)
{
    sd_bus* opened = nullptr;
    if (sd_bus_new(&opened) < 0)
        return std::nullopt;
    // Address and client mode must be set before the bus starts.
    if (sd_bus_set_address(opened, busAddress.c_str()) < 0 || sd_bus_set_bus_client(opened, 1) < 0 ||
        sd_bus_start(opened) < 0) {
        // readBSSID has not taken the bus over yet, so it is released by hand here.
        sd_bus_flush_close_unref(opened);
        return std::nullopt;
    }
    return readBSSID(opened);
}
