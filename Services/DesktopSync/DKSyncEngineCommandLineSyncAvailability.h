// The command-line tool's sync switch with the sync engine told as well: the tool's reply and the
// connection monitor's state come at once from the switch it wraps (as before), and the engine gets
// "enable_sync" or "disable_sync" (a request made while the engine is down waits for its relaunch).
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineSyncAvailability.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"

// Thread-safe (its collaborators are); keeps no state of its own.
class DKSyncEngineCommandLineSyncAvailability final : public CommandLineSyncAvailability {
public:
    // Neither may be null.
    DKSyncEngineCommandLineSyncAvailability(std::shared_ptr<CommandLineSyncAvailability> inner,
                                            std::shared_ptr<DKDesktopSyncManager> desktopSyncManager)
        : m_inner(std::move(inner)), m_desktopSyncManager(std::move(desktopSyncManager))
    {
    }

    bool isInterfaceEnabled() override { return m_inner->isInterfaceEnabled(); }
    bool isSyncEnabled() override { return m_inner->isSyncEnabled(); }
    bool isAnyDriveMounted() override { return m_inner->isAnyDriveMounted(); }
    void setSyncAvailability(bool enabled) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<CommandLineSyncAvailability> m_inner;
    const std::shared_ptr<DKDesktopSyncManager> m_desktopSyncManager;
};
