#include "Common/FileManager/PathPredicates.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

std::vector<std::string> withoutSlashes(const std::vector<std::string>& components)
{
    std::vector<std::string> result;
    for (const auto& component : components)
        if (component != "/")
            result.push_back(component);
    return result;
}

bool componentsMatch(const std::string& a, const std::string& b) { return compareWithPath(a, b) == 0; }

void dropTrailingSlash(std::vector<std::string>& components)
{
    if (components.size() > 1 && components.back() == "/")
        components.pop_back();
}

}  // namespace

std::vector<std::string> pathComponents(const std::string& path)
{
    std::vector<std::string> components;
    if (path.empty())
        return components;
    size_t position = 0;
    if (path.front() == '/') {
        components.emplace_back("/");
        position = path.find_first_not_of('/');
        if (position == std::string::npos)
            return components;
    }
    while (position < path.size()) {
        size_t slash = path.find('/', position);
        if (slash == std::string::npos) {
            components.push_back(path.substr(position));
            break;
        }
        components.push_back(path.substr(position, slash - position));
        position = path.find_first_not_of('/', slash);
        if (position == std::string::npos) {
            components.emplace_back("/");
            break;
        }
    }
    return components;
}

std::string pathWithComponents(const std::vector<std::string>& components)
{
    std::string path;
    bool absolute = !components.empty() && components.front() == "/";
    for (size_t i = absolute ? 1 : 0; i < components.size(); ++i) {
        if (components[i] == "/" || components[i].empty())
            continue;
        if (!path.empty())
            path += '/';
        path += components[i];
    }
    return absolute ? "/" + path : path;
}

int compareWithPath(const std::string& path, const std::string& other)
{
    return icu::UnicodeString::fromUTF8(path).caseCompare(icu::UnicodeString::fromUTF8(other), U_FOLD_CASE_DEFAULT);
}

bool arePathComponents(const std::vector<std::string>& list, const std::vector<std::string>& lead)
{
    if (list.size() < lead.size())
        return false;
    for (size_t i = 0; i < lead.size(); ++i)
        if (!componentsMatch(list[i], lead[i]))
            return false;
    return true;
}

bool hasPrefixPath(const std::string& path, const std::optional<std::string>& other)
{
    if (!other)
        return false;
    return arePathComponents(withoutSlashes(pathComponents(path)), withoutSlashes(pathComponents(*other)));
}

bool isAncestorOfPath(const std::string& path, const std::optional<std::string>& other)
{
    if (!other)
        return false;
    auto mine = withoutSlashes(pathComponents(path));
    auto theirs = withoutSlashes(pathComponents(*other));
    return mine.size() < theirs.size() && arePathComponents(theirs, mine);
}

bool isChildOfPath(const std::string& path, const std::optional<std::string>& other)
{
    if (!other)
        return false;
    auto components = pathComponents(path);
    dropTrailingSlash(components);
    if (components.size() < 2)
        return false;  // "/" and single names have no parent
    components.pop_back();
    std::string parent = pathWithComponents(components);
    return compareWithPath(parent, pathWithComponents(pathComponents(*other))) == 0;
}

bool isEqualToPath(const std::string& path, const std::string& other)
{
    auto mine = withoutSlashes(pathComponents(path));
    auto theirs = withoutSlashes(pathComponents(other));
    return mine.size() == theirs.size() && arePathComponents(mine, theirs);
}

std::string pathByReplacingPrefixPath(const std::string& path, const std::string& oldPrefix,
                                      const std::string& newPrefix)
{
    auto mine = pathComponents(path);
    auto old = pathComponents(oldPrefix);
    auto replacement = pathComponents(newPrefix);
    dropTrailingSlash(mine);
    dropTrailingSlash(old);
    dropTrailingSlash(replacement);
    if (!arePathComponents(mine, old))
        return path;
    replacement.insert(replacement.end(), mine.begin() + static_cast<std::ptrdiff_t>(old.size()), mine.end());
    return pathWithComponents(replacement);
}

std::string removingTrailingSlash(const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string appendingSlash(const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        return path;
    return path + "/";
}
