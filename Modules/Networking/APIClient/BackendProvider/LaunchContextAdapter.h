// The network code's view of the process's launch context (Common/LaunchContext): the build type
// and the boolean launch preferences of the global external preferences file, such as "enableCURLLogs".
#pragma once

#include <memory>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LaunchContextProtocol.h"

// Thread-safe: all methods (the launch context is).
class LaunchContextAdapter final : public LaunchContextProtocol {
public:
    // context: the launch context to read (the process's shared one when null).
    explicit LaunchContextAdapter(std::shared_ptr<OVLaunchContext> context = nullptr);

    int buildType() const override;
    // The global file's value when it is a boolean.
    std::optional<bool> boolPreference(const std::string& key) const override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVLaunchContext> m_context;
};
