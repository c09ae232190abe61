// A sync engine for the drives service's tests that accepts every request at once.
#pragma once

#include "Services/DrivesService/DKDesktopSyncManaging.h"

class AcceptingSyncManager final : public DKDesktopSyncManaging {
public:
    void updateDrive(const Drive&, const Token&, const std::string&, Success success, Failure) override { success({}); }
    void removeDrive(const Drive&, Success success, Failure) override { success({}); }
    void mountDrive(const Drive&, Success success, Failure) override { success({}); }
    void unmountDrive(const Drive&, Success success, Failure) override { success({}); }
    void triggerSync(const std::string&, Success success, Failure) override { success({}); }
    bool isEngineRunning() const override { return true; }
};
