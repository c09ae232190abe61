// Splits a path into components the way the platform splits file-system paths: a leading "/" is its
// own first component, empty names from doubled separators are dropped, and a path that ends with "/"
// after a name gets a last component "/". So "/a/b/" and "/a/b" split differently, and "" has none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class PathComponents {
public:
    PathComponents() = delete;

    static std::vector<std::string> split(std::string_view path);
    // The path without its last component ("/a/b" -> "/a", "/a" -> "/", "a" -> ""), and that component.
    static std::pair<std::string, std::string> splitLast(std::string_view path);
};
