#include "Common/SystemInfo/OVSystemInformationProviderFactory.h"

#include <map>
#include <sstream>

#include "Common/SystemInfo/OVHardwareInformationReader.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// KEY=value lines of an os-release style file; values may be quoted.
std::map<std::string, std::string> keyValues(const fs::path& path)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(readWholeFile(path).value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
            std::string unescaped;
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                unescaped += value[i];
            }
            value = unescaped;
        }
        values[line.substr(0, equals)] = value;
    }
    return values;
}

std::optional<std::string> nonEmpty(const std::map<std::string, std::string>& values, const char* key)
{
    auto it = values.find(key);
    if (it == values.end() || it->second.empty())
        return std::nullopt;
    return it->second;
}

}  // namespace

std::shared_ptr<OVSystemInformationProvider> OVSystemInformationProviderFactory::systemInformationProvider(
    const OVHardwareInformationProvider& hardware, const fs::path& root)
{
    return OVSystemInformationProvider::systemInformationProviderWithSystemName(computerName(root),
                                                                                operatingSystemName(root), hardware);
}

std::optional<std::string> OVSystemInformationProviderFactory::computerName(const fs::path& root)
{
    if (auto pretty = nonEmpty(keyValues(root / "etc/machine-info"), "PRETTY_HOSTNAME"))
        return pretty;
    return OVHardwareInformationReader::stringFromControlEntry("kern.hostname", root);
}

std::optional<std::string> OVSystemInformationProviderFactory::operatingSystemName(const fs::path& root)
{
    auto values = keyValues(root / "etc/os-release");
    if (values.empty())
        values = keyValues(root / "usr/lib/os-release");
    if (auto pretty = nonEmpty(values, "PRETTY_NAME"))
        return pretty;
    auto name = nonEmpty(values, "NAME");
    auto version = nonEmpty(values, "VERSION");
    if (name && version)
        return *name + " " + *version;
    return name;
}
