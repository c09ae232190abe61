// The settings window's alerts and dialogs inside the window: an alert line over the top of the host
// that hides after the default time, and a question or progress panel over the whole host that answers
// by callback (no nested event loop). Drawn on the host widget while it exists; after that, alerts are
// only logged and questions are dropped unanswered.
#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"

class QLabel;

// Queue: main. Shared by the models of one window; holds its host weakly.
class InWindowMessages final : public AlertCenter, public DialogCenter {
public:
    explicit InWindowMessages(QWidget* host);

    // The widget the alerts and dialogs are drawn on from now on (null: none).
    void setHost(QWidget* host) { m_host = host; }

    // Shown for the alert's timeout.
    void show(const Alert& alert) override;
    void showConfirmation(const Confirmation& confirmation, std::function<void()> confirmAction,
                          std::function<void()> cancelAction) override;
    bool isShowingConfirmation() const override;
    void showProgress(const std::string& message) override;
    void dismissProgress() override;
    bool isAnyDialogShown() const override;

    // The alert shown last (tests and the screenshot walk), empty when none.
    std::string currentAlert() const;

private:
    QWidget* makePanel();

    // Main queue only.
    QPointer<QWidget> m_host;
    QPointer<QLabel> m_alertLabel;
    QPointer<QWidget> m_question;
    QPointer<QWidget> m_progress;
};
