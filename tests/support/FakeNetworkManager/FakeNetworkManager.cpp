// A stand-in for NetworkManager on the bus at ADDRESS: it owns "org.freedesktop.NetworkManager" there and
// offers the manager's PrimaryConnection, the active connection's Type and SpecificObject, and the access
// point's HwAddress. Prints "ready" once it owns the name, then answers until killed or its input closes.
//
// usage: FakeNetworkManager ADDRESS [--type TYPE] [--bssid TEXT] [--no-primary] [--no-access-point] [--stall]
//   --type             the active connection's type (default "802-11-wireless"; e.g. "802-3-ethernet")
//   --bssid            the access point's hardware address (default "AA:BB:CC:DD:EE:FF")
//   --no-primary       no primary connection ("/")
//   --no-access-point  the active connection names no access point ("/")
//   --stall            owns the name but never answers
#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include <systemd/sd-bus.h>

namespace {

constexpr const char* kActivePath = "/org/freedesktop/NetworkManager/ActiveConnection/1";
constexpr const char* kAccessPointPath = "/org/freedesktop/NetworkManager/AccessPoint/1";

// What the objects answer; each property reads one of these texts.
struct State {
    const char* primaryConnection = kActivePath;
    const char* type = "802-11-wireless";
    const char* specificObject = kAccessPointPath;
    const char* bssid = "AA:BB:CC:DD:EE:FF";
};

State state;

int stringProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    return sd_bus_message_append_basic(reply, 's', *static_cast<const char* const*>(userdata));
}

int pathProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    return sd_bus_message_append_basic(reply, 'o', *static_cast<const char* const*>(userdata));
}

const sd_bus_vtable managerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("PrimaryConnection", "o", pathProperty, offsetof(State, primaryConnection), SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable activeTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Type", "s", stringProperty, offsetof(State, type), SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SpecificObject", "o", pathProperty, offsetof(State, specificObject), SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable accessPointTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("HwAddress", "s", stringProperty, offsetof(State, bssid), SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

bool inputClosed()
{
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0)
        return false;
    char buffer[64];
    return ::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: FakeNetworkManager ADDRESS [--type TYPE] [--bssid TEXT] [--no-primary] "
                             "[--no-access-point] [--stall]\n");
        return 2;
    }
    bool stall = false;
    for (int index = 2; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--type" && index + 1 < argc)
            state.type = argv[++index];
        else if (option == "--bssid" && index + 1 < argc)
            state.bssid = argv[++index];
        else if (option == "--no-primary")
            state.primaryConnection = "/";
        else if (option == "--no-access-point")
            state.specificObject = "/";
        else if (option == "--stall")
            stall = true;
        else {
            std::fprintf(stderr, "FakeNetworkManager: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, argv[1]) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        std::fprintf(stderr, "FakeNetworkManager: cannot connect to %s\n", argv[1]);
        return 1;
    }
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                 managerTable, &state) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, kActivePath, "org.freedesktop.NetworkManager.Connection.Active",
                                 activeTable, &state) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, kAccessPointPath, "org.freedesktop.NetworkManager.AccessPoint",
                                 accessPointTable, &state) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.NetworkManager", 0) < 0) {
        std::fprintf(stderr, "FakeNetworkManager: cannot offer NetworkManager's objects\n");
        sd_bus_flush_close_unref(bus);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (!inputClosed()) {
        if (stall) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            ::poll(&fd, 1, 1000);
            continue;
        }
        int processed = sd_bus_process(bus, nullptr);
        if (processed < 0)
            break;
        if (processed == 0)
            sd_bus_wait(bus, 200000);
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
