// Fired on the application's event bus when the drives service has saved a drive (with, possibly, a new
// token): holders of per-drive state built from the old credentials drop it.
#pragma once

#include "Common/EventBus/OVEvent.h"
#include "Common/Models/Account.h"

// Immutable event object.
class DKDrivesServiceSavedDriveEvent : public OVEvent {
public:
    explicit DKDrivesServiceSavedDriveEvent(Account account) : m_account(std::move(account)) {}
    const Account& account() const { return m_account; }
    std::string description() const override { return "DKDrivesServiceSavedDriveEvent"; }

private:
    Account m_account;
};
