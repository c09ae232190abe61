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

std::optional<std::string> CloudPath::appendingPlainComponents(std::string base, std::string_view path)
{
    for (std::size_t start = 0; start <= path.size();) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            const auto component = path.substr(start, end - start);
            if (!isPlainComponent(component))
                return std::nullopt;
            if (!base.empty() && base.back() != '/')
                base += '/';
            base.append(component);
        }
        start = end + 1;
    }
    return base;
}

bool CloudPath::isRoot(std::string_view path) { return path.find_first_not_of('/') == std::string_view::npos; }

std::vector<std::string> CloudPath::componentsFromRoot(std::string_view path)
{
    auto parts = components(path);
    if (path.starts_with('/'))
        parts.insert(parts.begin(), "/");
    return parts;
}

std::vector<std::string> CloudPath::platformComponents(std::string_view path)
{
    auto parts = componentsFromRoot(path);
    if (path.ends_with('/') && !isRoot(path))
        parts.emplace_back("/");
    return parts;
}

std::string CloudPath::withComponents(const std::vector<std::string>& components)
{
    std::string path;
    const bool absolute = !components.empty() && components.front() == "/";
    for (const auto& component : components) {
        if (component.empty() || component == "/")
            continue;
        if (!path.empty())
            path += '/';
        path += component;
    }
    return absolute ? "/" + path : path;
}

std::string CloudPath::withoutTrailingSlashes(std::string_view path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return path.empty() ? "" : "/";
    return std::string(path.substr(0, end + 1));
}

std::string CloudPath::parent(std::string_view path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return path.empty() ? "" : "/";
    auto slash = path.rfind('/', end);
    if (slash == std::string_view::npos)
        return {};
    auto parentEnd = path.find_last_not_of('/', slash);
    if (parentEnd == std::string_view::npos)
        return "/";
    return std::string(path.substr(0, parentEnd + 1));
}

std::string CloudPath::lastComponent(std::string_view path)
{
    auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return path.empty() ? "" : "/";
    auto slash = path.rfind('/', end);
    auto start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, end + 1 - start));
}

std::string CloudPath::join(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string result = withoutTrailingSlashes(folder);
    auto nameStart = name.find_first_not_of('/');
    if (nameStart == std::string_view::npos)
        return result;
    if (result != "/")
        result += '/';
    result += name.substr(nameStart);
    return result;
}

std::string CloudPath::withLeadingSlash(std::string_view path)
{
    if (path.starts_with('/'))
        return std::string(path);
    return "/" + std::string(path);
}

bool CloudPath::isPlainComponent(std::string_view name) { return ApplicationSupportPaths::isPlainComponent(name); }

std::string CloudPath::plain(std::string_view path) { return withComponents(componentsFromRoot(path)); }

bool CloudPath::isAtOrBelowPlain(std::string_view path, std::string_view folder)
{
    if (folder.empty() || folder == "/")
        return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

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

std::string CloudPath::withoutOneTrailingSlash(std::string_view path)
{
    if (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    return std::string(path);
}

std::string CloudPath::withTrailingSlash(std::string_view path)
{
    if (path.ends_with('/'))
        return std::string(path);
    return std::string(path) + "/";
}

std::string CloudPath::standardized(std::string_view path)
{
    std::vector<std::string> parts;
    if (path.starts_with('/'))
        parts.emplace_back("/");
    const std::size_t top = parts.size();
    for (auto& part : components(path)) {
        if (part == "..") {
            if (parts.size() > top)
                parts.pop_back();
        } else if (part != ".") {
            parts.push_back(std::move(part));
        }
    }
    return withComponents(parts);
}

std::string CloudPath::pathExtension(std::string_view path)
{
    const auto name = lastComponent(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}
