#include "Locking/LockPath.h"

namespace locking {

namespace {
std::string_view trimmed(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}
}  // namespace

std::string LockPath::directory(std::string_view path)
{
    path = trimmed(path);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (path == "/")
        return "/";
    auto parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/')
        parent.remove_suffix(1);
    return parent.empty() ? std::string("/") : std::string(parent);
}

std::string LockPath::name(std::string_view path)
{
    path = trimmed(path);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string LockPath::join(std::string_view directory, std::string_view name)
{
    if (directory.empty())
        return std::string(name);
    std::string joined(directory);
    if (joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

}  // namespace locking
