// Path splitting shared by the path-keyed caches and the path tree.
#include "Common/Cache/PathComponents.h"

std::vector<std::string> PathComponents::split(std::string_view path)
{
    std::vector<std::string> components;
    if (path.empty())
        return components;
    std::size_t position = 0;
    if (path.front() == '/') {
        components.emplace_back("/");
        position = 1;
    }
    bool sawName = false;
    while (position < path.size()) {
        const auto separator = path.find('/', position);
        const auto end = separator == std::string_view::npos ? path.size() : separator;
        if (end > position) {
            components.emplace_back(path.substr(position, end - position));
            sawName = true;
        }
        if (separator == std::string_view::npos)
            break;
        position = separator + 1;
    }
    if (sawName && path.back() == '/')
        components.emplace_back("/");
    return components;
}

std::pair<std::string, std::string> PathComponents::splitLast(std::string_view path)
{
    auto components = split(path);
    if (components.empty())
        return {"", ""};
    std::string last = std::move(components.back());
    components.pop_back();
    std::string parent;
    for (const auto& component : components) {
        if (component == "/") {
            parent += "/";
            continue;
        }
        if (!parent.empty() && parent.back() != '/')
            parent += "/";
        parent += component;
    }
    return {parent, last};
}
