#include "FileSystem/Volume/VFS/PathComparator.h"

#include "Common/CloudPath/CloudPath.h"

std::size_t pathDepth(std::string_view path) { return CloudPath::depth(path); }

std::weak_ordering pathComparator(std::string_view path, std::string_view other)
{
    return pathDepth(path) <=> pathDepth(other);
}
