/*
 * Ranks paths by component count alone: "/z" precedes "/a/b".
 */
#include "FileSystem/Volume/VFS/PathComparator.h"

#include "Common/CloudPath/CloudPath.h"

std::weak_ordering pathComparator(std::string_view path, std::string_view other)
{
    return CloudPath::depth(path) <=> CloudPath::depth(other);
}
