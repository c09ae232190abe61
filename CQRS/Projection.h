// A projector's answer for one entity: save it changed, replace it, leave it, or remove it.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace cqrs {

template <class M>
struct Projection {
    enum class Kind { update, replace, noop, remove };

    Kind kind = Kind::noop;
    std::optional<M> entity;  // the entity to save, for update and replace

    // Save the entity (replacing the stored one of the same id).
    static Projection update(M entity) { return {Kind::update, std::move(entity)}; }
    // Remove the current entity, then save this one.
    static Projection replace(M entity) { return {Kind::replace, std::move(entity)}; }
    // Leave the repository unchanged.
    static Projection noop() { return {Kind::noop, std::nullopt}; }
    // Remove the current entity.
    static Projection remove() { return {Kind::remove, std::nullopt}; }
};

template <class M>
constexpr std::string_view toString(typename Projection<M>::Kind kind)
{
    using Kind = typename Projection<M>::Kind;
    switch (kind) {
    case Kind::update: return "update";
    case Kind::replace: return "replace";
    case Kind::noop: return "noop";
    case Kind::remove: return "remove";
    }
    return "unknown";
}

}  // namespace cqrs
