// An entity: a record with a text id. Aggregates kept in repositories and the models of repositories
// and projectors are entities. A model type qualifies when it has an `id` member (text) or an `id()`
// function returning text; a shared pointer to such a type qualifies too (the id of what it points
// to), which is how repositories keep data-sourced aggregates by reference.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

namespace cqrs {

template <class T>
struct IsSharedPointer : std::false_type {};
template <class T>
struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};

template <class M>
concept EntityModel = requires(const M& model) {
    { model.id } -> std::convertible_to<std::string>;
} || requires(const M& model) {
    { model.id() } -> std::convertible_to<std::string>;
} || (IsSharedPointer<M>::value && requires(const M& model) {
    { model->id() } -> std::convertible_to<std::string>;
}) || (IsSharedPointer<M>::value && requires(const M& model) {
    { model->id } -> std::convertible_to<std::string>;
});

// The id of an entity.
template <EntityModel M>
std::string entityIdOf(const M& model)
{
    if constexpr (IsSharedPointer<M>::value) {
        if constexpr (requires { model->id(); })
            return std::string(model->id());
        else
            return std::string(model->id);
    } else if constexpr (requires { model.id(); }) {
        return std::string(model.id());
    } else {
        return std::string(model.id);
    }
}

}  // namespace cqrs
