// What a cache asks its policy: whether an object may be stored, and whether a stored object may still be
// answered. A cache calls its policy under its own lock, so a store or read and the policy's record of it
// change together; a policy must therefore never call back into a cache.
#pragma once

#include <memory>
#include <string_view>

template <typename T>
class DKCachePolicyProtocol {
public:
    virtual ~DKCachePolicyProtocol() = default;

    // True when the stored object may still be answered for the key. Thread-safe.
    virtual bool validateObject(const std::shared_ptr<T>& object, std::string_view key) = 0;
    // True when the object may be stored under the key; may record the store. Thread-safe.
    virtual bool canStoreObject(const std::shared_ptr<T>& object, std::string_view key) = 0;
};
