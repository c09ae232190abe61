// What starts an update check for the version updater: the automatic updater's adapter over the software
// update checker, or the test harness's scripted engine.
#pragma once

class OVVersionUpdaterEngine {
public:
    virtual ~OVVersionUpdaterEngine() = default;
    // Starts a check; the outcome comes back through OVVersionUpdater's notify operations. Any thread.
    virtual void checkUpdates() = 0;
};
