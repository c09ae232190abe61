// A hash for unordered maps keyed by std::string that can be searched with a std::string_view without
// building a string (kinds are looked up on every command and event).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cqrs {

struct TransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace cqrs
