// A command: a request addressed to one entity, handed from its performer to the one handler registered
// for its kind. Commands live in memory only; they are never stored or sent anywhere.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>

#include "CQRS/Kind.h"

namespace cqrs {

// The interface of every command. A concrete command derives from CommandOf<Self> and declares
// `static constexpr std::string_view kind = "..."`.
// Thread-safety: commands are immutable once performed and shared as CommandPtr.
class Command {
public:
    virtual ~Command() = default;

    // The kind of this value's own (dynamic) type.
    virtual std::string_view kindName() const = 0;
    // The id of the entity the command addresses: finds its aggregate and its worker.
    virtual std::string entityId() const = 0;

    // This command as a C, or null when it is of another type.
    template <class C>
    const C* as() const
    {
        return dynamic_cast<const C*>(this);
    }
};

using CommandPtr = std::shared_ptr<const Command>;

template <class T>
concept CommandType = std::derived_from<T, Command> && HasKind<T>;

// Supplies kindName() from the derived type's static kind.
template <class Derived>
class CommandOf : public Command {
public:
    std::string_view kindName() const final { return kindOf<Derived>(); }
};

}  // namespace cqrs
