// Sets whose members are replaced, not kept, when an equal one is added: the set then holds the newer
// instance (equal by key, newer in its other fields).
#pragma once

#include <utility>

// Removes the member equal to `object`, then adds `object`.
template <typename Set, typename Value>
void addOrReplaceObject(Set& set, Value&& object)
{
    set.erase(object);
    set.insert(std::forward<Value>(object));
}

// A copy of `set` with the same change.
template <typename Set, typename Value>
[[nodiscard]] Set setByAddingOrReplacingObject(const Set& set, Value&& object)
{
    Set copy = set;
    addOrReplaceObject(copy, std::forward<Value>(object));
    return copy;
}
