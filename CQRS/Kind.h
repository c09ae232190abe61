// The kind of a command, event or aggregate type: a stable text that names the type and is the routing
// key everywhere in the framework (command bus, event bus, aggregate stores, event file). Every such type
// declares its own `static constexpr std::string_view kind`; compiler type names are never used, so a
// kind stays the same across builds and compilers.
#pragma once

#include <concepts>
#include <string_view>

namespace cqrs {

template <class T>
concept HasKind = requires {
    { T::kind } -> std::convertible_to<std::string_view>;
};

// The kind of a type, read from its static member.
template <HasKind T>
constexpr std::string_view kindOf()
{
    return std::string_view(T::kind);
}

}  // namespace cqrs
