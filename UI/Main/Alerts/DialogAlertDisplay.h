// Shows message providers as dialogs: a QMessageBox opened with open() (the main queue never waits on
// it), closing itself after the auto-dismiss time, answering 1000 + the index of the pressed button. A
// new message ends the one shown, which then answers MessageProvider::kAbortResponse.
#pragma once

#include <chrono>

#include <QPointer>

#include "Components/Alerts/AlertDisplay.h"

class QMessageBox;
class QWidget;

// Main queue only. Owner: the application's user interface; the dialog it shows is deleted on close.
class DialogAlertDisplay final : public AlertDisplay {
public:
    static constexpr std::chrono::seconds kAutoDismissAfter{120};
    static constexpr const char* kAccessibilityIdentifier = "AlertView";

    // `parent` (may be null) is the window the dialog is modal to and must outlive this display.
    explicit DialogAlertDisplay(QWidget* parent = nullptr,
                                std::chrono::milliseconds autoDismissAfter = kAutoDismissAfter);
    ~DialogAlertDisplay() override;

    void present(const MessageProvider& message, Completion completion) override;
    void dismissCurrent() override;

    // The dialog on screen, or null.
    QMessageBox* currentDialog() const;

private:
    // Set once in the constructor.
    QWidget* const m_parent;
    const std::chrono::milliseconds m_autoDismissAfter;
    // Main queue only.
    QPointer<QMessageBox> m_current;
};
