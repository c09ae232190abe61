// The application's one point of contact for the question whether a newer version exists: the running
// version's text, update checks through an exchangeable engine, the last check's answer, and the
// observers that hear of every check.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Components/UIKit/Updates/OVVersionUpdaterEngine.h"
#include "Components/UIKit/Updates/OVVersionUpdaterObserver.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application delegate (one for the main bundle), handed to the status-bar item and the
// windows. Thread-safe: all methods; observers are called outside the lock, on the calling thread.
class OVVersionUpdater {
public:
    // bundleInfo: the bundle's information dictionary ("CFBundleShortVersionString", "CFBundleVersion",
    // "OrvaneBuildType"). No engine, no new version, no observers.
    explicit OVVersionUpdater(nlohmann::json bundleInfo);
    // The updater of the main bundle (BuildInfo's information dictionary).
    static std::shared_ptr<OVVersionUpdater> withMainBundle();
    // Created once with the main bundle; used only for the short version text.
    static const std::shared_ptr<OVVersionUpdater>& shared();

    void setEngine(std::shared_ptr<OVVersionUpdaterEngine> engine);
    void setNewVersionAvailable(bool available);  // tells no one
    // Tells the observer the current answer at once, then keeps it (weakly; once only).
    void registerWithObserver(const std::shared_ptr<OVVersionUpdaterObserver>& observer);
    // Asks the engine to check; nothing without an engine.
    void checkForUpdates();
    void notifyCheckFinishedWithVersionAvailable(bool available);
    void notifyAbortedWithError(const std::optional<Error>& error);

    // The short version, "_" and the last "_"-separated piece of the build text, or the short version alone.
    std::string currentVersion() const;
    // "CFBundleShortVersionString", or the empty text.
    std::string shortVersion() const;
    // "Staging", "Release" or "QA"; anything else is Release.
    std::string buildType() const;
    std::shared_ptr<OVVersionUpdaterEngine> engine() const;
    bool newVersionAvailable() const;

    // The version rule on a given information dictionary.
    static std::string currentVersionFrom(const nlohmann::json& bundleInfo);

private:
    std::vector<std::shared_ptr<OVVersionUpdaterObserver>> liveObservers();

    // Set once in the constructor.
    const nlohmann::json m_bundleInfo;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::shared_ptr<OVVersionUpdaterEngine> m_engine GUARDED_BY(m_mutex);
    bool m_newVersionAvailable GUARDED_BY(m_mutex) = false;
    std::vector<std::weak_ptr<OVVersionUpdaterObserver>> m_observers GUARDED_BY(m_mutex);
};
