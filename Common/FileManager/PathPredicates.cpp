#include "Common/FileManager/PathPredicates.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Common/CloudPath/CloudPath.h"

namespace {

bool componentsMatch(const std::string& a, const std::string& b) { return compareWithPath(a, b) == 0; }

}  // namespace

int compareWithPath(const std::string& path, const std::string& other)
{
    return icu::UnicodeString::fromUTF8(path).caseCompare(icu::UnicodeString::fromUTF8(other), U_FOLD_CASE_DEFAULT);
}

bool arePathComponents(const std::vector<std::string>& list, const std::vector<std::string>& lead)
{
    return CloudPath::leadBy(list, lead, componentsMatch);
}

bool hasPrefixPath(const std::string& path, const std::optional<std::string>& other)
{
    return other && CloudPath::beginsWith(path, *other, componentsMatch);
}

bool isAncestorOfPath(const std::string& path, const std::optional<std::string>& other)
{
    return other && CloudPath::depth(path) < CloudPath::depth(*other) && CloudPath::beginsWith(*other, path, componentsMatch);
}

bool isChildOfPath(const std::string& path, const std::optional<std::string>& other)
{
    if (!other)
        return false;
    auto components = CloudPath::componentsFromRoot(path);
    if (components.size() < 2)
        return false;  // "/" and single names have no parent
    components.pop_back();
    return compareWithPath(CloudPath::withComponents(components),
                           CloudPath::withComponents(CloudPath::componentsFromRoot(*other))) == 0;
}

bool isEqualToPath(const std::string& path, const std::string& other)
{
    return CloudPath::depth(path) == CloudPath::depth(other) && CloudPath::beginsWith(path, other, componentsMatch);
}

std::string pathByReplacingPrefixPath(const std::string& path, const std::string& oldPrefix,
                                      const std::string& newPrefix)
{
    auto mine = CloudPath::componentsFromRoot(path);
    auto old = CloudPath::componentsFromRoot(oldPrefix);
    if (!arePathComponents(mine, old))
        return path;
    auto replacement = CloudPath::componentsFromRoot(newPrefix);
    replacement.insert(replacement.end(), mine.begin() + static_cast<std::ptrdiff_t>(old.size()), mine.end());
    return CloudPath::withComponents(replacement);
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
