// Path relations over components compared ignoring case.
#include "Common/OfflinePaths/OfflinePathRelations.h"

#include <functional>
#include <vector>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

namespace {
std::vector<std::string> keyComponents(std::string_view path)
{
    auto components = CloudPath::components(path);
    for (auto& component : components)
        component = Unicode::lowercasedPrecomposed(component);
    return components;
}
}

bool OfflinePathRelations::equals(std::string_view first, std::string_view second)
{
    return Unicode::lowercasedPrecomposed(first) == Unicode::lowercasedPrecomposed(second);
}

bool OfflinePathRelations::isAtOrUnder(std::string_view path, std::string_view prefix)
{
    if (prefix.empty())
        return false;
    return CloudPath::leadBy(keyComponents(path), keyComponents(prefix), std::equal_to<>());
}

bool OfflinePathRelations::isAncestor(std::string_view ancestor, std::string_view path)
{
    if (ancestor.empty())
        return false;
    auto ancestorComponents = keyComponents(ancestor);
    auto pathComponents = keyComponents(path);
    return ancestorComponents.size() < pathComponents.size() && CloudPath::leadBy(pathComponents, ancestorComponents, std::equal_to<>());
}

std::string OfflinePathRelations::replacingPrefix(std::string_view path, std::string_view prefix,
                                                  std::string_view replacement)
{
    // An empty replacement is the root, as a move to the top of the drive names it.
    const auto moved = CloudPath::replacingPrefix(path, prefix, replacement.empty() ? "/" : replacement,
                                                  [](const std::string& a, const std::string& b) {
                                                      return Unicode::lowercasedPrecomposed(a) ==
                                                             Unicode::lowercasedPrecomposed(b);
                                                  });
    return moved.value_or(std::string(path));
}
