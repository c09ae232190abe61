// Orders paths by depth only: the delete manager removes the shallowest paths first.
#pragma once

#include <compare>
#include <string_view>

// Fewer components order first; paths of equal depth are the same, whatever their names. "/" components
// (leading, trailing, doubled separators) do not count.
std::weak_ordering pathComparator(std::string_view path, std::string_view other);
