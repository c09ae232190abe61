// The two relations every offline component compares cloud paths with: equal (whole text, letter case
// and composition ignored) and lying at or under (component by component, "/" components dropped).
#pragma once

#include <string>
#include <string_view>

// Stateless; thread-safe.
class OfflinePathRelations {
public:
    OfflinePathRelations() = delete;

    // Whole texts equal ignoring case: "/a/b/" does not equal "/a/b".
    static bool equals(std::string_view first, std::string_view second);
    // The components of prefix lead those of path (so a path lies under itself); "/Shared/a" lies under
    // "shared" but not under "/Shared/ab". Nothing lies under an empty prefix.
    static bool isAtOrUnder(std::string_view path, std::string_view prefix);
    // At or under, with fewer components: a path is not its own ancestor.
    static bool isAncestor(std::string_view ancestor, std::string_view path);
    // path with its leading components that match prefix (as isAtOrUnder) replaced by replacement's, the
    // components below kept as path spells them, without doubled or trailing slashes; path itself when it
    // does not lie at or under prefix.
    static std::string replacingPrefix(std::string_view path, std::string_view prefix, std::string_view replacement);
};
