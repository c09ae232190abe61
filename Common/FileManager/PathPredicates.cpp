/*
 * Answers questions about path texts by letting CloudPath split them and handing it
 * componentsMatch, which treats two components as equal when ICU's case folding does. Matching
 * therefore goes by whole components, not by characters. Predicates with an optional second path
 * answer false when it is none.
 */
#include "Common/FileManager/PathPredicates.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Common/CloudPath/CloudPath.h"

namespace {

bool componentsMatch(const std::string& a, const std::string& b) { return compareWithPath(a, b) == 0; }

}  // namespace

int compareWithPath(const std::string& path, const std::string& other)
{
    // Full folding can match texts of different length: "Straße" equals "STRASSE". Nothing is
    // normalized, so a composed and a decomposed "é" still differ.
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
    // The arguments are swapped compared with hasPrefixPath, since here `path` is the prefix. The
    // depth check makes the relation strict: a path is not its own ancestor.
    return other && CloudPath::depth(path) < CloudPath::depth(*other) && CloudPath::beginsWith(*other, path, componentsMatch);
}

bool isChildOfPath(const std::string& path, const std::optional<std::string>& other)
{
    if (!other)
        return false;
    auto components = CloudPath::componentsFromRoot(path);
    if (components.size() < 2)
        return false;  // "/" and single names have no parent
    // For "/a/b" this leaves the components of "/a", and that rebuilt text is what gets compared
    // with `other`.
    components.pop_back();
    return compareWithPath(CloudPath::withComponents(components),
                           CloudPath::withComponents(CloudPath::componentsFromRoot(*other))) == 0;
}

bool isEqualToPath(const std::string& path, const std::string& other)
{
    // A prefix of equal depth is the whole path; beginsWith alone would also accept "/a/b" for
    // "/a".
    return CloudPath::depth(path) == CloudPath::depth(other) && CloudPath::beginsWith(path, other, componentsMatch);
}

std::string pathByReplacingPrefixPath(const std::string& path, const std::string& oldPrefix,
                                      const std::string& newPrefix)
{
    // Within, not only beginning with: an absolute path is never rewritten by a relative prefix.
    if (!CloudPath::isWithin(path, oldPrefix, componentsMatch))
        return path;
    return CloudPath::replacingPrefix(path, oldPrefix, newPrefix, componentsMatch).value_or(path);
}

// One slash only, the root's too ("/" answers ""): callers append a name after it.
std::string removingTrailingSlash(const std::string& path)
{
    if (path.ends_with('/'))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string appendingSlash(const std::string& path) { return CloudPath::withTrailingSlash(path); }
