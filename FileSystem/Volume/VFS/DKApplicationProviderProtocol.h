// Turns the process behind a file-system call into the application it belongs to.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

// What is known of the program behind a call. On Linux the path is the executable's, or for a program
// run by an interpreter (python3, java, sh...) the program's own (its script, archive or process name);
// `name` is its last component; versions exist only where the program says them.
struct DKApplicationInformation {
    std::string applicationPath;  // the program's path; its last component names the application
    std::optional<std::string> bundleId;  // the application's identifier where one is known
    // Defaulted, so that the older two-field initializations stay valid.
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> version = std::nullopt;
    std::optional<std::string> shortVersion = std::nullopt;

    static DKApplicationInformation applicationInformationWithName(std::optional<std::string> name,
                                                                   std::optional<std::string> bunldeID,
                                                                   std::optional<std::string> version,
                                                                   std::optional<std::string> shortVersion,
                                                                   std::string path)
    {
        return DKApplicationInformation{std::move(path), std::move(bunldeID), std::move(name), std::move(version),
                                        std::move(shortVersion)};
    }
};

// Thread-safe: all methods.
class DKApplicationProviderProtocol {
public:
    virtual ~DKApplicationProviderProtocol() = default;
    virtual std::optional<DKApplicationInformation> applicationInformationForPID(pid_t pid) = 0;
};
