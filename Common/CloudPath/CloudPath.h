// Cloud paths: "/"-separated texts from the drive's root ("/Shared/Docs/a.txt"), as the mounted volume,
// the metadata and the service's requests carry them. One place splits, joins and names their parts, so
// every caller gives the same answer for the odd cases (the root, a name without a slash, trailing slashes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Thread-safe: all methods (pure functions of their arguments).
class CloudPath {
public:
    // The non-empty components, without slashes: "/a//b/" gives {"a", "b"}; "/" and "" give none.
    static std::vector<std::string> components(std::string_view path);
    // How many of those there are: "/a//b/" gives 2; "/" and "" give 0.
    static std::size_t depth(std::string_view path);
    // The folder that holds the item, trailing slashes ignored: "/a/b" and "/a/b/" give "/a"; "/a", a name
    // without a slash ("a"), "/" and "" give the root "/".
    static std::string parent(std::string_view path);
    // The item's name, trailing slashes ignored: "/a/b/" gives "b", "a" gives "a"; "/" and "" give "".
    static std::string lastComponent(std::string_view path);
    // `name` inside `folder`, with one slash between: ("/a", "b") and ("/a/", "b") give "/a/b"; an empty
    // folder gives `name` as it is.
    static std::string join(std::string_view folder, std::string_view name);
    // Whether a text can be one component as it is: not empty, not "." or "..", no "/" and no NUL.
    static bool isPlainComponent(std::string_view name);
};
