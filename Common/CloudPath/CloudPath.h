// Cloud paths: "/"-separated texts from the drive's root ("/Shared/Docs/a.txt"), as the mounted volume,
// the metadata and the service's requests carry them. One place splits, joins and names their parts, so
// every caller gives the same answer for the odd cases (the root, a name without a slash, trailing slashes).
// The answers follow the platform's rule for "/"-separated paths: a relative path stays relative, so the
// parent of a name without a slash is the empty path, and the root is its own parent and its own name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Thread-safe: all methods (pure functions of their arguments).
class CloudPath {
public:
    // The non-empty components, without slashes: "/a//b/" gives {"a", "b"}; "/" and "" give none.
    static std::vector<std::string> components(std::string_view path);
    // The same after a component "/" of its own when the path begins with "/": "/a//b/" gives {"/", "a",
    // "b"}, "a/b" gives {"a", "b"}, "/" gives {"/"} and "" none. Prefix checks compare these, so that an
    // absolute path never lies in a relative folder.
    static std::vector<std::string> componentsFromRoot(std::string_view path);
    // The platform's split of a path: componentsFromRoot, and one last component "/" more when the path
    // ends with a slash after a name: "/a//b/" gives {"/", "a", "b", "/"}, "a/" gives {"a", "/"}, "/" and
    // "//" give {"/"} and "" none. Callers that tell a folder's path by its trailing slash split this way.
    static std::vector<std::string> platformComponents(std::string_view path);
    // A path built from components: absolute when the first is "/", every other "/" and empty component
    // left out: {"/", "a", "b", "/"} gives "/a/b", {"a", "b"} gives "a/b", {"/"} gives "/" and {} gives "".
    static std::string withComponents(const std::vector<std::string>& components);
    // How many of the non-empty components there are: "/a//b/" gives 2; "/" and "" give 0.
    static std::size_t depth(std::string_view path);
    // Whether the path names the root: "/", "" and "//" do, "/a" and "a" do not.
    static bool isRoot(std::string_view path);
    // The path without its last component, trailing and doubled slashes ignored: "/a/b" and "/a//b/" give
    // "/a"; "/a" and "//a" give the root "/"; "a/b" gives "a"; a name without a slash ("a") gives "";
    // the root "/" gives "/" and "" gives "".
    static std::string parent(std::string_view path);
    // The item's name, trailing slashes ignored: "/a/b/" gives "b", "a" gives "a"; the root "/" gives "/"
    // and "" gives "".
    static std::string lastComponent(std::string_view path);
    // `name` inside `folder`, with one slash between, however many either side brings: ("/a", "b"),
    // ("/a/", "/b") give "/a/b" and ("/", "b") gives "/b"; an empty name gives the folder without its
    // trailing slashes ("/a/" gives "/a", "/" stays "/"); an empty folder gives `name` as it is.
    static std::string join(std::string_view folder, std::string_view name);
    // The path without its trailing slashes, the root staying "/": "/a//" gives "/a", "/" and "//" give
    // "/", "a/" gives "a" and "" gives "".
    static std::string withoutTrailingSlashes(std::string_view path);
    // The path beginning with one "/" more when it has none: "a/b" gives "/a/b", "" gives "/"; a path that
    // begins with "/" is answered as it is.
    static std::string withLeadingSlash(std::string_view path);
    // The path with exactly one trailing slash fewer, the root staying "/": "/a/" gives "/a", "/a//" gives
    // "/a/", "/" gives "/", "a" stays "a" and "" gives "". For callers that store a folder's path as it was
    // given, less the one slash a folder's address ends with.
    static std::string withoutOneTrailingSlash(std::string_view path);
    // The path ending with one slash, added only when it has none: "/a" gives "/a/", "/a/" stays, "" gives "/".
    static std::string withTrailingSlash(std::string_view path);
    // The path with "." components left out and each ".." taking away the component before it (never
    // above the top: "/.." gives "/"), doubled and trailing slashes dropped: "/a/./b/../c/" gives "/a/c",
    // "a/../.." gives "" and "" gives "".
    static std::string standardized(std::string_view path);
    // The platform's path extension: the text after the last "." of the last component (lastComponent),
    // letter case kept; empty when that name has no dot, or only one that begins it: "a.b.c" gives "c",
    // "/x/Photo.JPG" gives "JPG", "a." gives "", ".bashrc" gives "", ".a.b" gives "b", "dir.x/file" gives
    // "" and "/a/b.txt/" gives "txt".
    static std::string pathExtension(std::string_view path);
    // Whether a text can be one component as it is: not empty, not "." or "..", no "/" and no NUL.
    static bool isPlainComponent(std::string_view name);
    // `base` followed by the non-empty components of `path`, each after a "/" unless `base` is empty or already
    // ends with one, as appending each component to a platform path would: ("/cache", "/a//b") gives
    // "/cache/a/b", ("/cache/", "a") gives "/cache/a", ("/cache", "/") gives "/cache"; none when a component is
    // not plain. The text is built once, for callers that map every path the mount touches.
    static std::optional<std::string> appendingPlainComponents(std::string base, std::string_view path);
    // The path's plain form: its components joined from the root, without doubled or trailing slashes:
    // "/a//b/" gives "/a/b", "/" and "//" give "/", "a/" gives "a" and "" gives "".
    static std::string plain(std::string_view path);
    // Whether `path` is `folder` or lies below it, both in plain form and compared as spelled; "/" and ""
    // hold every path. It reads no more than the folder's length of the path and allocates nothing, for
    // tables keyed by plain paths: "/a/b" lies in "/a", not in "/ab".
    static bool isAtOrBelowPlain(std::string_view path, std::string_view folder);
    // Whether `path` is `folder` or lies inside it, component by component (see componentsFromRoot), each
    // pair compared with `sameComponent(folder's, path's)`: with plain equality "/a/b" lies in "/a", "/a/"
    // and "/", not in "/ab", "/b" or the relative "a"; every path lies in "". Callers bring their own
    // comparison for the letter case and composition their names follow.
    template <class SameComponent>
    static bool isWithin(std::string_view path, std::string_view folder, SameComponent sameComponent)
    {
        return leadBy(componentsFromRoot(path), componentsFromRoot(folder), sameComponent);
    }
    // Whether the non-empty components of `path` begin with those of `prefix`, whether either begins with
    // "/" or not: "/a/b" begins with "a", "/a/" and "/"; every path begins with "" and "/".
    template <class SameComponent>
    static bool beginsWith(std::string_view path, std::string_view prefix, SameComponent sameComponent)
    {
        return leadBy(components(path), components(prefix), sameComponent);
    }
    // The components of `path` after those of `folder` when `path` lies within it (isWithin), else none:
    // "/a/b/c" in "/a" gives {"b", "c"}, "/a/" in "/a" gives {}, "/ab" in "/a" none.
    template <class SameComponent>
    static std::optional<std::vector<std::string>> relativeComponents(std::string_view path, std::string_view folder,
                                                                      SameComponent sameComponent)
    {
        auto pathParts = componentsFromRoot(path);
        const auto folderParts = componentsFromRoot(folder);
        if (!leadBy(pathParts, folderParts, sameComponent))
            return std::nullopt;
        pathParts.erase(pathParts.begin(), pathParts.begin() + static_cast<std::ptrdiff_t>(folderParts.size()));
        return pathParts;
    }
    // `path` moved with its folder: when the named components of `path` begin with those of `prefix`
    // (beginsWith), the components of `replacement` followed by the components of `path` below the prefix,
    // spelled as `path` spells them; otherwise none. The answer is absolute when `replacement` is, and has
    // no doubled or trailing slashes: ("/A//b/c/", "/a/", "/x") gives "/x/b/c", ("/a", "/a", "/x/") gives "/x",
    // ("/a/b", "/a", "x") gives "x/b", ("/a/b", "/a", "/") gives "/b" and ("/ab", "/a", "/x") none.
    template <class SameComponent>
    static std::optional<std::string> replacingPrefix(std::string_view path, std::string_view prefix,
                                                      std::string_view replacement, SameComponent sameComponent)
    {
        const auto pathParts = components(path);
        const auto prefixParts = components(prefix);
        if (!leadBy(pathParts, prefixParts, sameComponent))
            return std::nullopt;
        auto result = componentsFromRoot(replacement);
        result.insert(result.end(), pathParts.begin() + static_cast<std::ptrdiff_t>(prefixParts.size()), pathParts.end());
        return withComponents(result);
    }
    // Whether `list` has at least as many entries as `lead` and each entry of `lead` matches the entry of
    // `list` at its index: `sameComponent(lead's, list's)`.
    template <class SameComponent>
    static bool leadBy(const std::vector<std::string>& list, const std::vector<std::string>& lead,
                       SameComponent sameComponent)
    {
        if (lead.size() > list.size())
            return false;
        for (std::size_t index = 0; index < lead.size(); ++index)
            if (!sameComponent(lead[index], list[index]))
                return false;
        return true;
    }
};
