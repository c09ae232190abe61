// Reads which directory domains (realms) this computer has joined, through realmd's command-line tool:
// "realm list --name-only" prints one realm name a line. A missing or failing tool means the domain is
// unknown, which is not the same as a computer that joined none.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Shell/DKShellRunnerProtocol.h"

// What is known of the computer's directory domains.
struct DKDirectoryDomains {
    bool known = false;                // false: the tool is missing, failed or printed something unreadable
    std::vector<std::string> domains;  // the joined realms; empty and known: joined none
};

// Stateless besides its runner. Thread-safe: all methods; loadCurrentDomains blocks until the tool ends.
class DKCloudConfigurationActiveDirectoryChecker {
public:
    static constexpr const char* kDefaultRealmTool = "/usr/sbin/realm";

    static std::shared_ptr<DKCloudConfigurationActiveDirectoryChecker> checkerWithCommandRunner(
        std::shared_ptr<DKShellRunnerProtocol> commandRunner, std::string realmTool = kDefaultRealmTool);
    DKCloudConfigurationActiveDirectoryChecker(std::shared_ptr<DKShellRunnerProtocol> commandRunner, std::string realmTool);

    DKDirectoryDomains loadCurrentDomains();
    // The first joined realm, or none (also when unknown).
    std::optional<std::string> loadCurrentDomain();

    // Whether entitled domains allow this computer: with several realms one matching is enough; names
    // compare without regard to ASCII case; an empty entry never matches. Unknown domains always allow.
    static bool isEntitled(const nlohmann::json& entitledDomains, const DKDirectoryDomains& computer);

private:
    // Set once in the constructor.
    const std::shared_ptr<DKShellRunnerProtocol> m_commandRunner;
    const std::string m_realmTool;
};
