#include "Services/CloudConfigurationService/DKCloudConfigurationActiveDirectoryChecker.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

std::string trimmed(std::string text)
{
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
}  // namespace

std::shared_ptr<DKCloudConfigurationActiveDirectoryChecker> DKCloudConfigurationActiveDirectoryChecker::checkerWithCommandRunner(
    std::shared_ptr<DKShellRunnerProtocol> commandRunner, std::string realmTool)
{
    return std::make_shared<DKCloudConfigurationActiveDirectoryChecker>(std::move(commandRunner), std::move(realmTool));
}

DKCloudConfigurationActiveDirectoryChecker::DKCloudConfigurationActiveDirectoryChecker(
    std::shared_ptr<DKShellRunnerProtocol> commandRunner, std::string realmTool)
    : m_commandRunner(std::move(commandRunner)), m_realmTool(std::move(realmTool))
{
}

DKDirectoryDomains DKCloudConfigurationActiveDirectoryChecker::loadCurrentDomains()
{
    logger()->debug("Trying to load Active Directory information");
    DKDirectoryDomains result;
    if (!m_commandRunner)
        return result;
    int exitCode = -1;
    auto output = m_commandRunner->runCommand(m_realmTool, {"list", "--name-only"}, &exitCode);
    if (!output || exitCode != 0) {
        logger()->debug("Cannot load Active Directory data, device probably is not connected to Active Directory",
                        {{"commandOutput", output.value_or("")}, {"exitCode", exitCode}});
        return result;
    }
    result.known = true;
    std::size_t start = 0;
    while (start <= output->size()) {
        auto end = output->find('\n', start);
        auto line = trimmed(output->substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty())
            result.domains.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (result.domains.empty())
        logger()->debug("Cannot load Active Directory data, device probably is not connected to Active Directory",
                        {{"commandOutput", *output}});
    else
        logger()->debug("Loaded current AD domain data", {{"domainData", result.domains}});
    return result;
}

std::optional<std::string> DKCloudConfigurationActiveDirectoryChecker::loadCurrentDomain()
{
    auto domains = loadCurrentDomains();
    if (domains.domains.empty())
        return std::nullopt;
    return domains.domains.front();
}

bool DKCloudConfigurationActiveDirectoryChecker::isEntitled(const nlohmann::json& entitledDomains,
                                                           const DKDirectoryDomains& computer)
{
    if (!computer.known)
        return true;
    if (!entitledDomains.is_array())
        return true;  // not a list of names: nothing it could name is refused
    for (const auto& entry : entitledDomains) {
        if (!entry.is_string() || entry.get<std::string>().empty())
            continue;
        for (const auto& domain : computer.domains)
            if (lowered(entry.get<std::string>()) == lowered(domain))
                return true;
    }
    return false;
}
