#include "Components/AdvancedSettings/HostsEntriesProviderMock.h"

#include "Common/Logger/Logger.h"

namespace {

std::vector<HostEntry> hostsOfDrive(const nlohmann::json& hostsByDrive, const Drive& drive)
{
    if (!hostsByDrive.is_object())
        return {};
    auto found = hostsByDrive.find(drive.driveUUID);
    return found == hostsByDrive.end() ? std::vector<HostEntry>() : HostsEntriesProviderMock::hostsOf(*found);
}

}  // namespace

HostsEntriesProviderMock::HostsEntriesProviderMock(const nlohmann::json& hostsByDrive, std::shared_ptr<const Drive> drive)
    : m_drive(std::move(drive)), m_hosts(hostsOfDrive(hostsByDrive, *m_drive))
{
}

std::vector<HostEntry> HostsEntriesProviderMock::hostsOf(const nlohmann::json& list)
{
    std::vector<HostEntry> hosts;
    if (!list.is_array())
        return hosts;
    for (const auto& object : list) {
        if (!object.is_object() || !object.value("name", nlohmann::json()).is_string() || !object.value("url", nlohmann::json()).is_string()) {
            Logger::sharedLogger()->error("Test harness: host left out", {{"host", object}});
            continue;
        }
        auto integer = [&object](const char* key) {
            auto value = object.value(key, nlohmann::json());
            return value.is_number_integer() ? value.get<std::int64_t>() : std::int64_t{0};
        };
        hosts.push_back(HostEntry{object.at("name").get<std::string>(), object.at("url").get<std::string>(), integer("type"), integer("status"),
                                  object.value("latency", nlohmann::json())});
    }
    return hosts;
}

void HostsEntriesProviderMock::load(const ResultsPage&, Completion completion) { completion({m_hosts}, std::nullopt); }
