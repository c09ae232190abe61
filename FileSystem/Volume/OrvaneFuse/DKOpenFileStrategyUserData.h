// The per-open data of an open served by an open strategy: the strategy answers the open's reads, writes
// and release instead of the cloud file system. Its bytes are the strategy's (a thumbnail rendition), not
// the file's, so the kernel caches none of them.
#pragma once

#include <memory>

#include "FileSystem/Transfers/DKOpenFileStrategyThumbnail.h"
#include "Platform/FUSE/FuseTypes.h"

// Immutable after construction; thread-safe.
class DKOpenFileStrategyUserData final : public FuseUserData {
public:
    explicit DKOpenFileStrategyUserData(std::shared_ptr<DKOpenFileStrategyProtocol> strategy) : m_strategy(std::move(strategy)) {}

    bool keepsKernelCache() const override { return false; }
    bool bypassesKernelCache() const override { return true; }
    DKOpenFileStrategyProtocol& strategy() const { return *m_strategy; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKOpenFileStrategyProtocol> m_strategy;
};
