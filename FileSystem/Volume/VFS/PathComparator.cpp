#include "FileSystem/Volume/VFS/PathComparator.h"

std::size_t pathDepth(std::string_view path)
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

std::weak_ordering pathComparator(std::string_view path, std::string_view other)
{
    return pathDepth(path) <=> pathDepth(other);
}
