#include "Common/CloudPath/CloudPath.h"

#include "Platform/Paths/ApplicationSupportPaths.h"

std::vector<std::string> CloudPath::components(std::string_view path)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            result.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string CloudPath::parent(std::string_view path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return "/";
    auto slash = path.rfind('/', end);
    if (slash == std::string_view::npos)
        return "/";
    auto parentEnd = path.find_last_not_of('/', slash);
    if (parentEnd == std::string_view::npos)
        return "/";
    return std::string(path.substr(0, parentEnd + 1));
}

std::string CloudPath::lastComponent(std::string_view path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return {};
    auto slash = path.rfind('/', end);
    auto start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, end + 1 - start));
}

std::string CloudPath::join(std::string_view folder, std::string_view name)
{
    std::string result(folder);
    if (!result.empty() && result.back() != '/')
        result += '/';
    result += name;
    return result;
}

bool CloudPath::isPlainComponent(std::string_view name) { return ApplicationSupportPaths::isPlainComponent(name); }

std::size_t CloudPath::depth(std::string_view path)
{
    std::size_t count = 0;
    bool inComponent = false;
    for (char c : path) {
        if (c == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++count;
        }
    }
    return count;
}
