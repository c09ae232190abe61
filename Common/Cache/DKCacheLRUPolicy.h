// A placeholder policy kept for interface parity: it allows no store and validates nothing, and no cache
// of the system uses it.
#pragma once

#include <memory>
#include <string_view>

#include "Common/Cache/DKCachePolicyProtocol.h"

// Thread-safe: all methods (no state).
template <typename T>
class DKCacheLRUPolicy : public DKCachePolicyProtocol<T> {
public:
    bool validateObject(const std::shared_ptr<T>&, std::string_view) override { return false; }
    bool canStoreObject(const std::shared_ptr<T>&, std::string_view) override { return false; }
};
