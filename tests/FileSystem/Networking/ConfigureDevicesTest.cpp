// The discovery step that makes backends of appliance records: a device is sent requests only at a plain
// host[:port] (its host name, else its device name), with its certificate always checked; any other
// host, which would change the URL's scheme, user, path or query, drops the device.
#include <gtest/gtest.h>

#include "FileSystem/Networking/ConfigureDevices.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"

namespace {

// Runs each row through configuration() alone, then the whole list through perform(), so both the
// decision for one device and the filtering of many are covered.
TEST(ConfigureDevices, OnlyDevicesAtAPlainHostBecomeBackendsCheckedAgainstTheirCertificate)
{
    struct Case {
        const char* name;
        std::optional<std::string> deviceName;
        std::optional<std::string> hostname;
        std::optional<std::string> baseURL;  // none: dropped
    };
    // The host name is preferred and the device name is used only in its absence, so the last row
    // passes although its device name contains a slash. A port must be digits and is refused at
    // six of them.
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
    // This factory notes each configuration before building a real backend from it, which lets the
    // test inspect what perform() asked for and see that dropped devices never got that far.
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
        // Compares presence first. The guard below then reads the URL only if both sides have one,
        // so a mismatch is reported for its row and the loop goes on.
        EXPECT_EQ(configuration.has_value(), each.baseURL.has_value()) << each.name;
        if (configuration && each.baseURL) {
            EXPECT_EQ((*configuration)->baseURL(), *each.baseURL) << each.name;
        }
        devices.push_back(device);
        if (each.baseURL)
            expected.push_back(*each.baseURL);
    }

    // The whole list: the kept ones in order, each an appliance whose certificate is checked.
    made.clear();
    auto backends = step.perform(devices);
    // Of the 14 devices 5 are kept. Both sizes are asserted because the loop below uses one index
    // for the configurations made and the URLs expected.
    ASSERT_EQ(backends.size(), expected.size());
    ASSERT_EQ(made.size(), expected.size()) << "dropped devices reach no factory";
    for (size_t index = 0; index < made.size(); ++index) {
        const auto& configuration = *made[index];
        EXPECT_EQ(configuration.baseURL(), expected[index]);
        EXPECT_EQ(configuration.type(), BackendType::appliance);
        // Comes from the device record, not from the host in the URL: the first device is reached
        // at localhost:8443 and still carries this address.
        EXPECT_EQ(configuration.ipAddress(), "10.0.0.5");
        EXPECT_FALSE(configuration.skipsCertificateValidation());
        EXPECT_EQ(configuration.authHeaders(), (HeaderMap{{"X-Orvane-Client", "drive"}}));
        ASSERT_TRUE(configuration.version());
        EXPECT_EQ(configuration.version()->description, "2.1.0");
    }
}

}  // namespace
