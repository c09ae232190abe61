// Answers alerts while the application runs without windows: the first button at once, with the texts
// logged so that what the user would have seen is on record.
#pragma once

#include "Components/Alerts/AlertDisplay.h"

// Stateless. Thread-safe: all methods (the completion runs on the caller's thread, before present returns).
class HeadlessAlertDisplay final : public AlertDisplay {
public:
    void present(const MessageProvider& message, Completion completion) override;
    void dismissCurrent() override {}
};
