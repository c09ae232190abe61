// The two discovery steps. Discover: the cloud is asked with the machine's own addresses (loopback and
// link-local left out) and each answer's appliances reach the devices observer; a failed request or an
// unreadable answer reaches no observer. Configure: a device is sent requests only at a plain host[:port] (its host name, else its
// device name), with its certificate always checked; any other host, which would change the URL's
// scheme, user, path or query, drops the device.
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "FileSystem/Networking/ConfigureDevices.h"
#include "FileSystem/Networking/DiscoverDevices.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

// Limits the waits for the step's completion and for the observer, which are reached from other
// threads.
constexpr auto kWait = std::chrono::seconds(30);
// Used both to inject the failure and to look up the requests. It has to match the path the step
// really asks, or the check for exactly one request finds none.
constexpr const char* kDiscoveryPath = "/rest/public/1.0/desktopAppDiscovery";

// Replaces the machine's real network adapters with a given list, so the header sent does not
// depend on where the test runs. Text that does not parse as an address is skipped and would show
// up as missing from the header.
class FixedAdapters final : public NetworkAdaptersProviderProtocol {
public:
    explicit FixedAdapters(std::vector<std::string> addresses)
    {
        for (const auto& text : addresses)
            if (auto address = IPAddressFactory::make(text))
                m_adapters.push_back(NetworkAdapter{"eth0", *address, *address});
    }
    std::vector<NetworkAdapter> fetchNetworkAdapters() const override { return m_adapters; }

private:
    std::vector<NetworkAdapter> m_adapters;
};

// Stores one list of ids per call, so being told of no devices (one empty list) can be told apart
// from not being called at all (no lists).
class RecordingDevicesObserver final : public DevicesObserver {
public:
    void didDiscover(const std::vector<VortiqDevice>& devices) override
    {
        std::vector<std::string> ids;
        for (const auto& device : devices)
            ids.push_back(device.deviceId());
        std::lock_guard lock(mutex);
        passes.push_back(ids);
    }
    std::vector<std::vector<std::string>> taken()
    {
        std::lock_guard lock(mutex);
        return passes;
    }
    std::mutex mutex;
    std::vector<std::vector<std::string>> passes;
};

// Each row sets the cloud's answer, runs the step once, and checks the request sent, the result
// handed to the completion and what the observer heard.
TEST(DiscoverDevices, AsksTheCloudWithTheMachinesOwnAddressesAndHandsOnEachAnswer)
{
    TemporaryFolder folder;
    auto started = fakecloud::FakeCloud::start(fakecloud::Options{folder.path() / "root"});
    ASSERT_TRUE(started) << started.error();
    auto cloud = std::move(*started);
    auto backend = BackendFactory::backend(std::make_shared<BackendConfiguration>(cloud->baseURL(), HeaderMap{}, BackendType::cloud),
                                           {}, std::make_shared<Logger>(Logger::Backends{}));
    // The two records between them cover the optional keys: the first has a version and a host
    // name, the second neither, but a device name instead.
    const nlohmann::json a = {{"deviceId", "dev-a"}, {"ipAddress", "10.0.0.5"}, {"version", "2.0.0"}, {"hostname", "a.test"}};
    const nlohmann::json b = {{"deviceId", "dev-b"}, {"ipAddress", "10.0.0.6"}, {"deviceName", "b.test"}};
    // Six addresses, of which two are loopback and two link-local, in IPv4 and IPv6 alike. The two
    // that remain are sent in adapter order, separated by a comma.
    const std::vector<std::string> everyKind = {"127.0.0.1", "10.0.0.5", "169.254.3.4", "::1", "fe80::1", "2001:db8::7"};
    struct Case {
        const char* name;
        std::vector<std::string> adapters;
        nlohmann::json answer;
        int failStatus;                                 // 0: the cloud answers
        std::string clientIPs;                          // the header sent
        std::optional<std::vector<std::string>> found;  // none: the step fails
    };
    // In the last column an empty optional means the step must fail, while an optional holding an
    // empty list means it must succeed with no devices.
    const Case cases[] = {
        {"own addresses only", everyKind, nlohmann::json::array({a, b}), 0, "10.0.0.5,2001:db8::7", {{"dev-a", "dev-b"}}},
        {"only loopback and link-local: still asked", {"127.0.0.1", "fe80::1"}, nlohmann::json::array({a}), 0, "", {{"dev-a"}}},
        // The answer is read as a whole: an entry without an address, or no list, makes it unreadable.
        {"an entry without an address", everyKind, nlohmann::json::array({a, {{"deviceId", "dev-x"}}}), 0,
         "10.0.0.5,2001:db8::7", std::nullopt},
        {"an answer that is no list", everyKind, {{"devices", nlohmann::json::array({a})}}, 0, "10.0.0.5,2001:db8::7",
         std::nullopt},
        // An empty list is an answer: the observer hears it (and loses the devices it knew).
        {"no devices", everyKind, nlohmann::json::array(), 0, "10.0.0.5,2001:db8::7", {std::vector<std::string>{}}},
        {"the cloud fails", everyKind, nlohmann::json::array({a}), 503, "10.0.0.5,2001:db8::7", std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // One fake cloud serves all the rows. Without clearing, the count of one request would
        // fail from the second row on, and a fault would leak into the rows after it.
        cloud->clearRequests();
        cloud->clearFaults();
        cloud->setDiscoveredDevices(each.answer);
        // The answer set above is a readable list even in this row, so the failure can only come
        // from the status.
        if (each.failStatus)
            cloud->addFault({.method = "GET", .path = kDiscoveryPath, .status = each.failStatus});
        auto observer = std::make_shared<RecordingDevicesObserver>();
        DiscoverDevices step(backend, nullptr, observer, std::make_shared<FixedAdapters>(each.adapters));
        // Shared with the completion, which may still run after a timeout has ended the test; a
        // promise on the stack would be gone by then.
        auto done = std::make_shared<std::promise<Expected<std::vector<VortiqDevice>>>>();
        step.perform([done](Expected<std::vector<VortiqDevice>> devices) { done->set_value(std::move(devices)); });
        // Taking the future after perform() loses nothing: a value set in the meantime is kept in
        // the promise's shared state.
        auto future = done->get_future();
        // Has to stop the test when it fails, because get() below would otherwise block until a
        // completion came.
        ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
        auto result = future.get();

        auto asked = cloud->requestsTo(kDiscoveryPath, "GET");
        // Exactly one request in each row, the failing ones included, so a failed discovery is not
        // tried again by the step itself.
        ASSERT_EQ(asked.size(), 1u);
        // An absent header and an empty one compare as equal here, so the loopback row settles
        // only that no address is sent.
        EXPECT_EQ(asked.front().header("X-Orvane-Client-IP").value_or(""), each.clientIPs);
        // In a failing row the completion must still run, with an error. One bad entry discards
        // the good one beside it, so not even the first device reaches the observer.
        if (!each.found) {
            EXPECT_FALSE(result);
            EXPECT_TRUE(observer->taken().empty()) << "a failed discovery changes nothing";
            continue;
        }
        ASSERT_TRUE(result);
        std::vector<std::string> ids;
        for (const auto& device : *result)
            ids.push_back(device.deviceId());
        EXPECT_EQ(ids, *each.found);
        // The observer may be told after the completion has run, so its list is awaited and not
        // read straight away.
        ASSERT_TRUE(waitFor([&] { return !observer->taken().empty(); }, kWait));
        // Exactly one pass, with the same ids in the same order as the result. For the row without
        // devices that is one pass holding an empty list.
        EXPECT_EQ(observer->taken(), std::vector<std::vector<std::string>>{*each.found});
    }
}

// Checks the devices one by one through configuration(), then as a list through perform(), and
// ends with the optional parts of a record.
TEST(ConfigureDevices, OnlyDevicesAtAPlainHostBecomeBackendsCheckedAgainstTheirCertificate)
{
    struct Case {
        const char* name;
        std::optional<std::string> deviceName;
        std::optional<std::string> hostname;
        std::optional<std::string> baseURL;  // none: dropped
    };
    // Each refused row adds a single part to an otherwise plain host, so the row's name says what
    // caused the drop. A bad device name does no harm where a host name is present, as it is not
    // used for the URL.
    const Case cases[] = {
        {"host name with port", "box", "localhost:8443", "https://localhost:8443"},
        {"device name when no host name", "box.example.com", std::nullopt, "https://box.example.com"},
        {"IPv4 address", std::nullopt, "10.0.0.5", "https://10.0.0.5"},
        {"bracketed IPv6 address with port", std::nullopt, "[fe80::1]:8443", "https://[fe80::1]:8443"},
        {"neither name", std::nullopt, std::nullopt, std::nullopt},
        {"a path", std::nullopt, "box.example.com/steal", std::nullopt},
        {"a user", std::nullopt, "user@box.example.com", std::nullopt},
        {"a query", std::nullopt, "box.example.com?x=1", std::nullopt},
        {"a fragment", std::nullopt, "box.example.com#x", std::nullopt},
        {"a scheme", std::nullopt, "http://box.example.com", std::nullopt},
        {"a space", std::nullopt, "box example.com", std::nullopt},
        {"a port that is no number", std::nullopt, "box.example.com:https", std::nullopt},
        {"a port too long", std::nullopt, "box.example.com:123456", std::nullopt},
        {"a bad device name while the host name is plain", "a/b", "box.example.com", "https://box.example.com"},
    };
    std::vector<BackendConfigurationPtr> made;
    // Notes every configuration handed to the factory, then builds the backend for real, so the
    // loop below can check settings such as certificate validation at their source.
    ConfigureDevices step(nullptr, HeaderMap{{"X-Orvane-Client", "drive"}}, [&](BackendConfigurationPtr configuration) {
        made.push_back(configuration);
        return std::static_pointer_cast<ConfiguredBackendService>(
            BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{})));
    });
    std::vector<VortiqDevice> devices;
    std::vector<std::string> expected;
    for (const auto& each : cases) {
        VortiqDevice device(std::string("2.1.0"), std::string("dev-") + each.name, "10.0.0.5", each.deviceName,
                            each.hostname);
        auto configuration = step.configuration(device);
        EXPECT_EQ(configuration.has_value(), each.baseURL.has_value()) << each.name;
        if (configuration && each.baseURL) {
            EXPECT_EQ((*configuration)->baseURL(), *each.baseURL) << each.name;
        }
        // Every device is added, dropped or not, while a URL is added only for those kept; the
        // list then tests that perform() filters without changing the order.
        devices.push_back(device);
        if (each.baseURL)
            expected.push_back(*each.baseURL);
    }

    // The whole list: the kept ones in order, each an appliance whose certificate is checked.
    made.clear();
    auto backends = step.perform(devices);
    // Asserted before the loop, which walks the configurations and the expected URLs with one
    // index.
    ASSERT_EQ(backends.size(), expected.size());
    ASSERT_EQ(made.size(), expected.size()) << "dropped devices reach no factory";
    for (size_t index = 0; index < made.size(); ++index) {
        const auto& configuration = *made[index];
        EXPECT_EQ(configuration.baseURL(), expected[index]);
        EXPECT_EQ(configuration.type(), BackendType::appliance);
        EXPECT_EQ(configuration.ipAddress(), "10.0.0.5");
        EXPECT_FALSE(configuration.skipsCertificateValidation());
        EXPECT_EQ(configuration.authHeaders(), (HeaderMap{{"X-Orvane-Client", "drive"}}));
        ASSERT_TRUE(configuration.version());
        EXPECT_EQ(configuration.version()->description, "2.1.0");
        // 499 - 200 + 1 = 300 codes, so the client error answers, 400 through 499, are among the
        // accepted ones and the server errors are not.
        EXPECT_EQ(configuration.acceptableStatusCodes().size(), 300u) << "200 through 499";
    }

    // The friendly name is the device name, else the host name; a device without a version has none.
    auto named = step.configuration(VortiqDevice(std::nullopt, "dev-n", "10.0.0.5", "Box", "box.test"));
    ASSERT_TRUE(named);
    // The device name and the host name take different roles: the URL prefers the host name, the
    // friendly name prefers the device name. This record has both, so "Box" shows which one was
    // taken.
    EXPECT_EQ((*named)->friendlyName(), "Box");
    // A record without a version still gives a backend, with the version left empty rather than
    // set to a default.
    EXPECT_FALSE((*named)->version());
    auto unnamed = step.configuration(VortiqDevice(std::string("2.0.0"), "dev-u", "10.0.0.5", std::nullopt, "box.test"));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ((*unnamed)->friendlyName(), "box.test");
    // An empty list is valid input and gives an empty result.
    EXPECT_TRUE(step.perform({}).empty());
}

}  // namespace
