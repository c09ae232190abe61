#include "UI/Main/Alerts/DialogAlertDisplay.h"

#include <memory>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

QMessageBox::Icon iconForStyle(MessageProvider::AlertStyle style)
{
    switch (style) {
    case MessageProvider::AlertStyle::warning:
        return QMessageBox::Warning;
    case MessageProvider::AlertStyle::critical:
        return QMessageBox::Critical;
    case MessageProvider::AlertStyle::informational:
        break;
    }
    return QMessageBox::Information;
}

}  // namespace

DialogAlertDisplay::DialogAlertDisplay(QWidget* parent, std::chrono::milliseconds autoDismissAfter)
    : m_parent(parent), m_autoDismissAfter(autoDismissAfter)
{
}

DialogAlertDisplay::~DialogAlertDisplay() { dismissCurrent(); }

void DialogAlertDisplay::present(const MessageProvider& message, Completion completion)
{
    dismissCurrent();
    auto* box = new QMessageBox(m_parent);
    AccessibilityIdentifier::set(*box, kAccessibilityIdentifier);
    box->setIcon(iconForStyle(message.alertStyle));
    box->setTextFormat(Qt::PlainText);  // names of files and people are never markup
    box->setText(QString::fromStdString(message.messageText));
    box->setInformativeText(QString::fromStdString(message.informativeText));
    // The title bar names the application: the message, however long, is the dialog's own text.
    box->setWindowTitle(QString::fromStdString(GenericStrings::companyName()));
    std::vector<QPushButton*> buttons;
    const auto titles = message.effectiveButtons();
    for (std::size_t index = 0; index < titles.size(); ++index) {
        auto* button = box->addButton(QString::fromStdString(titles[index].title), QMessageBox::AcceptRole);
        auto identifier = message.accessibilityIdentifier
                              ? *message.accessibilityIdentifier
                              : AccessibilityIdentifier::make(kAccessibilityIdentifier, "Button-" + std::to_string(index));
        AccessibilityIdentifier::set(*button, identifier);
        button->setEnabled(!titles[index].disabled);
        buttons.push_back(button);
    }
    if (!buttons.empty() && !titles.front().disabled)
        box->setDefaultButton(buttons.front());

    // The completion runs once: on a button, or with the abort answer when the dialog goes otherwise.
    auto pending = std::make_shared<Completion>(std::move(completion));
    auto finish = [pending](int response) {
        if (auto completion = std::exchange(*pending, nullptr))
            completion(response);
    };
    QObject::connect(box, &QMessageBox::buttonClicked, box, [finish, buttons](QAbstractButton* clicked) {
        for (std::size_t index = 0; index < buttons.size(); ++index)
            if (buttons[index] == clicked)
                finish(MessageProvider::kFirstButtonResponse + static_cast<int>(index));
    });
    // Any other end (Escape, the window closed, deleted with its parent) also answers once.
    QObject::connect(box, &QDialog::finished, box, [finish, box](int) {
        finish(MessageProvider::kAbortResponse);
        box->deleteLater();
    });
    QObject::connect(box, &QObject::destroyed, [finish] { finish(MessageProvider::kAbortResponse); });
    auto* timer = new QTimer(box);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, box, [box] { box->done(QDialog::Rejected); });
    timer->start(m_autoDismissAfter);
    m_current = box;
    box->open();
}

void DialogAlertDisplay::dismissCurrent()
{
    if (auto* box = m_current.data()) {
        m_current = nullptr;
        box->done(QDialog::Rejected);  // its completion answers the abort; deleted once finished
    }
}

QMessageBox* DialogAlertDisplay::currentDialog() const { return m_current.data(); }
