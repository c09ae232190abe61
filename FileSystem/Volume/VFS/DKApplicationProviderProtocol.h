// Turns the process behind a file-system call into the application it belongs to.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct DKApplicationInformation {
    std::string applicationPath;  // the executable or bundle path; its last component names the application
    std::optional<std::string> bundleId;  // the application's identifier where one is known
};

// Thread-safe: all methods.
class DKApplicationProviderProtocol {
public:
    virtual ~DKApplicationProviderProtocol() = default;
    virtual std::optional<DKApplicationInformation> applicationInformationForPID(pid_t pid) = 0;
};
