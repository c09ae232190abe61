// What a file system implements to follow the offline lists: the subscribed and excluded lists replaced,
// or one excluded path moved by the application. Every method does nothing unless overridden.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Called on the thread that caused the change; implementations never call back into the provider.
class OVSubscriptionChangedProtocol {
public:
    using Paths = std::vector<std::string>;
    virtual ~OVSubscriptionChangedProtocol() = default;

    // `from` is none for the first lists after start.
    virtual void subscribedPathsChangedFrom(const std::optional<Paths>& /*from*/, const Paths& /*to*/) {}
    virtual void excludedPathsChangedFrom(const std::optional<Paths>& /*from*/, const Paths& /*to*/) {}
    virtual void excludedPathChanged(const std::string& /*source*/, const std::string& /*target*/) {}
};
