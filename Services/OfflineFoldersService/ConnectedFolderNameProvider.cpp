// Free suffixes for connected copies, from the folders already in the directory.
#include "Services/OfflineFoldersService/ConnectedFolderNameProvider.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "Common/Unicode/Unicode.h"
#include "Platform/FileSystem/PosixError.h"

namespace {
// Whether name holds "<folder> (<suffix>[ <digits>]...)", letter case ignored. The texts are compared
// literally: no character of a folder name has a meaning here.
bool matches(const std::string& name, const std::string& folder, const std::string& suffix)
{
    auto lowered = Unicode::lowercased(name);
    auto head = Unicode::lowercased(folder) + " (" + Unicode::lowercased(suffix);
    for (auto found = lowered.find(head); found != std::string::npos; found = lowered.find(head, found + 1)) {
        auto position = found + head.size();
        while (position < lowered.size() && lowered[position] == ' ') {
            auto digits = position + 1;
            while (digits < lowered.size() && std::isdigit(static_cast<unsigned char>(lowered[digits])))
                ++digits;
            if (digits == position + 1)
                break;
            position = digits;
        }
        if (position < lowered.size() && lowered[position] == ')')
            return true;
    }
    return false;
}

// The number inside the final parentheses: their digits only, so another spelling of the folder's name
// never adds digits of its own.
std::optional<std::int64_t> numberOf(const std::string& name)
{
    auto close = name.rfind(')');
    auto open = close == std::string::npos ? std::string::npos : name.rfind('(', close);
    if (open == std::string::npos)
        return std::nullopt;
    std::string digits;
    for (auto index = open + 1; index < close; ++index)
        if (std::isdigit(static_cast<unsigned char>(name[index])))
            digits += name[index];
    if (digits.empty() || digits.size() > 18)
        return std::nullopt;
    return std::stoll(digits);
}
}

ConnectedFolderNameProvider::ConnectedFolderNameProvider(std::string suffix)
    : m_suffix(std::move(suffix))
{
}

Expected<std::string> ConnectedFolderNameProvider::nameWithDirectoryPath(const std::string& directoryPath,
                                                                         const std::string& folderName) const
{
    std::error_code error;
    std::filesystem::directory_iterator entries(directoryPath, error);
    if (error)
        return makeUnexpected(posixError(error.value(), directoryPath));
    std::vector<std::string> kept;
    for (const auto& entry : entries) {
        std::error_code ignored;
        if (!entry.is_directory(ignored))
            continue;
        auto name = entry.path().filename().string();
        if (matches(name, folderName, m_suffix))
            kept.push_back(name);
    }
    if (kept.empty())
        return m_suffix;
    auto plain = "(" + m_suffix + ")";
    if (std::none_of(kept.begin(), kept.end(), [&](const std::string& name) { return name.ends_with(plain); }))
        return m_suffix;
    std::set<std::int64_t> numbers;
    for (const auto& name : kept)
        if (auto number = numberOf(name))
            numbers.insert(*number);
    if (numbers.empty())
        return m_suffix + " 1";
    auto highest = *numbers.rbegin();
    std::int64_t number = 1;
    if (static_cast<std::int64_t>(kept.size()) == highest + 1)
        number = highest + 1;
    else
        while (numbers.contains(number))
            ++number;
    return m_suffix + " " + std::to_string(number);
}
