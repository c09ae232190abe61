// What the sync-settings handler needs: the connection monitor's interface and sync states, whether any
// drive is mounted, and the switch of sync availability (which every observer of the monitor is told).
#pragma once

// Interface. Implementations are thread-safe.
class CommandLineSyncAvailability {
public:
    virtual ~CommandLineSyncAvailability() = default;

    virtual bool isInterfaceEnabled() = 0;
    virtual bool isSyncEnabled() = 0;
    virtual bool isAnyDriveMounted() = 0;
    virtual void setSyncAvailability(bool enabled) = 0;
};
