#include "Common/SystemInfo/OVHardwareInformationReader.h"

#include <cctype>
#include <charconv>
#include <set>
#include <sstream>
#include <utility>

#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string text)
{
    size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    size_t begin = text.find_first_not_of(" \t");
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

std::optional<std::string> fileValue(const fs::path& path)
{
    auto contents = readWholeFile(path);
    if (!contents)
        return std::nullopt;
    std::string value = trimmed(*contents);
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parseUnsigned(const std::string& text)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

// The "key : value" pairs of /proc/cpuinfo, one list per processor block.
std::vector<std::vector<std::pair<std::string, std::string>>> cpuinfoBlocks(const fs::path& root)
{
    std::vector<std::vector<std::pair<std::string, std::string>>> blocks(1);
    std::istringstream lines(readWholeFile(root / "proc/cpuinfo").value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        if (trimmed(line).empty()) {
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        blocks.back().emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

std::optional<std::string> firstCpuinfoValue(const fs::path& root, std::initializer_list<const char*> keys)
{
    for (const auto& block : cpuinfoBlocks(root))
        for (const char* key : keys)
            for (const auto& [name, value] : block)
                if (name == key && !value.empty())
                    return value;
    return std::nullopt;
}

std::optional<std::uint64_t> logicalCores(const fs::path& root)
{
    std::uint64_t count = 0;
    for (const auto& block : cpuinfoBlocks(root))
        for (const auto& [name, value] : block)
            if (name == "processor")
                ++count;
    return count ? std::optional(count) : std::nullopt;
}

std::optional<std::uint64_t> physicalCores(const fs::path& root)
{
    std::set<std::pair<std::string, std::string>> cores;
    for (const auto& block : cpuinfoBlocks(root)) {
        std::string package = "0", core;
        for (const auto& [name, value] : block) {
            if (name == "physical id")
                package = value;
            else if (name == "core id")
                core = value;
        }
        if (!core.empty())
            cores.emplace(package, core);
    }
    if (!cores.empty())
        return cores.size();
    return logicalCores(root);  // no topology given (some ARM kernels): one core per processor
}

std::optional<std::uint64_t> cpuFrequency(const fs::path& root)
{
    if (auto khz = fileValue(root / "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
        if (auto value = parseUnsigned(*khz))
            return *value * 1000;
    if (auto mhz = firstCpuinfoValue(root, {"cpu MHz"})) {
        try {
            return static_cast<std::uint64_t>(std::stod(*mhz) * 1'000'000.0);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// "1024K" -> 1048576
std::optional<std::uint64_t> cacheSize(const std::string& text)
{
    auto value = parseUnsigned(text);
    if (!value)
        return std::nullopt;
    switch (text.back()) {
    case 'K': return *value * 1024;
    case 'M': return *value * 1024 * 1024;
    case 'G': return *value * 1024 * 1024 * 1024;
    default: return *value;
    }
}

std::optional<std::uint64_t> cacheSizeOfLevel(const fs::path& root, const std::string& level)
{
    std::error_code error;
    fs::path folder = root / "sys/devices/system/cpu/cpu0/cache";
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.path().filename().string().starts_with("index"))
            continue;
        auto type = fileValue(entry.path() / "type");
        if (fileValue(entry.path() / "level") != level || type == "Instruction")
            continue;
        if (auto size = fileValue(entry.path() / "size"))
            return cacheSize(*size);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> memorySize(const fs::path& root)
{
    std::istringstream lines(readWholeFile(root / "proc/meminfo").value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("MemTotal:"))
            continue;
        if (auto kib = parseUnsigned(trimmed(line.substr(9))))
            return *kib * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> OVHardwareInformationReader::stringFromIORegistryEntry(const std::string& propertyName,
                                                                                  const fs::path& root)
{
    if (propertyName == "IOPlatformSerialNumber")
        return fileValue(root / "sys/class/dmi/id/product_serial");
    if (propertyName == "IOPlatformUUID")
        return fileValue(root / "sys/class/dmi/id/product_uuid");
    return std::nullopt;
}

std::optional<std::string> OVHardwareInformationReader::stringFromControlEntry(const std::string& controlName,
                                                                               const fs::path& root)
{
    if (controlName == "hw.model")
        return fileValue(root / "sys/class/dmi/id/product_name");
    if (controlName == "machdep.cpu.brand_string")
        return firstCpuinfoValue(root, {"model name", "Model", "Hardware"});
    if (controlName == "kern.ostype")
        return fileValue(root / "proc/sys/kernel/ostype");
    if (controlName == "kern.osrelease")
        return fileValue(root / "proc/sys/kernel/osrelease");
    if (controlName == "kern.hostname")
        return fileValue(root / "proc/sys/kernel/hostname");
    return std::nullopt;
}

std::optional<std::uint64_t> OVHardwareInformationReader::systemProcessorControlByKey(const std::string& controlName,
                                                                                      const fs::path& root)
{
    if (controlName == "hw.cpufrequency")
        return cpuFrequency(root);
    if (controlName == "hw.physicalcpu")
        return physicalCores(root);
    if (controlName == "hw.logicalcpu")
        return logicalCores(root);
    if (controlName == "hw.l2cachesize")
        return cacheSizeOfLevel(root, "2");
    if (controlName == "hw.l3cachesize")
        return cacheSizeOfLevel(root, "3");
    if (controlName == "hw.memsize")
        return memorySize(root);
    return std::nullopt;
}

std::optional<std::string> OVHardwareInformationReader::parseBrandName(const std::optional<std::string>& brand)
{
    if (!brand)
        return std::nullopt;
    std::string result;
    std::string piece;
    auto take = [&]() -> bool {
        if (piece == "CPU")
            return false;
        std::string lower = piece;
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!piece.empty() && lower != "r" && lower != "tm" && !std::isdigit(static_cast<unsigned char>(piece[0])))
            result += (result.empty() ? "" : " ") + piece;
        piece.clear();
        return true;
    };
    for (char c : *brand) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            piece += c;
        } else if (!take()) {
            return result;
        }
    }
    take();
    return result;
}
