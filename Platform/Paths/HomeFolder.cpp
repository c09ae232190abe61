#include "Platform/Paths/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// getpwuid_r: other threads may read the account database at the same time. The field of the entry, or
// an empty text.
template <typename Field>
std::string accountField(uid_t user, Field field)
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->*field)
        return found->*field;
    return {};
}

}  // namespace

std::filesystem::path HomeFolder::path()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (auto folder = accountField(::getuid(), &passwd::pw_dir); !folder.empty() && folder[0] == '/')
        return folder;
    return {};
}

std::string HomeFolder::loginName()
{
    auto name = accountField(::geteuid(), &passwd::pw_name);
    return name.empty() ? std::to_string(::geteuid()) : name;
}
