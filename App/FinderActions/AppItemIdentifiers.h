// The cloud id of an item for its direct link, asked of the drive's service (the item's metadata). The
// caller (the IPC callbacks queue) waits for the answer, at most kTimeout.
#pragma once

#include <chrono>
#include <memory>

#include "Services/UIActionService/DKUIActionItemIdentifiers.h"

class OVBackendProvider;

// Thread-safe: all methods.
class AppItemIdentifiers final : public DKUIActionItemIdentifiers {
public:
    static constexpr auto kTimeout = std::chrono::seconds(10);  // the extension's other calls wait behind this one

    explicit AppItemIdentifiers(std::shared_ptr<OVBackendProvider> backendProvider);
    std::optional<std::string> itemIdForPath(const Drive& drive, const std::string& path, bool isFolder) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
