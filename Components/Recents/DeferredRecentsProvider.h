// The recents provider the windows are built with before the application has made the real one: it
// answers "application not initialized" (the list shows its loading placeholder) until its target is
// set, then hands every load to the target and passes on the target's refresh notifications.
#pragma once

#include <memory>
#include <mutex>

#include "Components/Recents/RecentsEntry.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class DeferredRecentsProvider final : public Provider<RecentsEntry> {
public:
    DeferredRecentsProvider();

    // Once: later calls do nothing. Notifies the observers, so the list loads from the target.
    void setTarget(std::shared_ptr<Provider<RecentsEntry>> target);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage& page, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_notifier;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::shared_ptr<Provider<RecentsEntry>> m_target GUARDED_BY(m_mutex);
    std::unique_ptr<RefreshToken> m_targetToken GUARDED_BY(m_mutex);
};
