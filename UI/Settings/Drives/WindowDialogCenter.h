// The settings pages' confirmations as dialogs over their window: a QMessageBox opened with open(), so
// the main queue never waits on it, with the confirm button first and the cancel button as its escape.
#pragma once

#include <QPointer>

#include "Components/UIKit/Main/DialogCenter.h"

class QMessageBox;
class QWidget;

// Main queue only. `parent` (may be null) must outlive the centre; the dialog is deleted when it closes.
class WindowDialogCenter final : public DialogCenter {
public:
    static constexpr const char* kAccessibilityIdentifier = "ConfirmationDialog";

    explicit WindowDialogCenter(QWidget* parent = nullptr);
    ~WindowDialogCenter() override;

    // A confirmation shown now is ended first, without running either of its actions.
    void showConfirmation(const Confirmation& confirmation, std::function<void()> confirmAction,
                          std::function<void()> cancelAction) override;
    // The option is a check box under the message ("ConfirmationDialog-Option").
    void showConfirmationWithOption(const Confirmation& confirmation, const std::string& option,
                                    std::function<void(bool optionTicked)> confirmAction, std::function<void()> cancelAction) override;
    bool isShowingConfirmation() const override;
    QMessageBox* currentDialog() const;

private:
    // Set once in the constructor.
    QWidget* const m_parent;
    // Main queue only.
    QPointer<QMessageBox> m_current;
};
