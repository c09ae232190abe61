// The application's clipboard: the toolkit's clipboard on the main queue while the application has a
// display (its windows' toolkit owns the selection then), else the desktop's clipboard programs.
#pragma once

#include <memory>
#include <string>

#include "App/FinderActions/CommandPasteboard.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/UIActionService/Links/OVPasteboard.h"

// Owner: AppDelegate, shared with the UI-action service. Thread-safe: all methods; returns at once.
class AppPasteboard final : public OVPasteboard {
public:
    AppPasteboard();
    void setString(const std::string& text) override;

private:
    // Set once in the constructor. The clipboard programs run here, one at a time, in the order of the
    // copies, off the caller's queue.
    const std::shared_ptr<DispatchQueue> m_commandQueue;
};
