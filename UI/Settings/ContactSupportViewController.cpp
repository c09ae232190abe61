/*
 * Runs the support form from typing to closing. Each change of a field is copied into the view
 * model at once, so send() and close() work from the model and not from the widgets. Cancel, the
 * close button, a successful send and a confirmed close() all end in dismiss(), which hides the
 * form, tells the owner and has the form deleted later. Replies that arrive after that are caught
 * by weak pointers or by the dismissed flag.
 */
#include "UI/Settings/ContactSupportViewController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "Components/Authentication/LoginScreens/PhoneValueFormatter.h"
#include "Components/Help/ContactSupportStrings.h"
#include "Components/Preferences/PreferencesStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/SettingsStyle.h"
#include "UI/TestHarness/LayoutCheck.h"

namespace {

// The phone field takes an edit only when the phone formatter accepts the text it leads to; the text is
// never rewritten.
class PhoneValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Invalid makes the line edit refuse the keystroke and keep its old text; Intermediate is
        // not used, so a half-typed number has to count as acceptable.
        return PhoneValueFormatter::isPartialStringValid(input.toStdString()) ? Acceptable : Invalid;
    }
};

std::string identifier(const char* element) { return AccessibilityIdentifier::make(ContactSupportViewController::kOwner, element); }

QLabel* makeLabel(const std::string& text, const char* element, const char* style, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    AccessibilityIdentifier::set(*label, identifier(element));
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ContactSupportViewController::ContactSupportViewController(std::shared_ptr<ContactSupportViewModel> viewModel, QWidget* parent)
    : QWidget(parent),
      m_viewModel(std::move(viewModel)),
      m_message(new QPlainTextEdit(this)),
      m_phone(new QLineEdit(this)),
      m_cancel(new QPushButton(QString::fromStdString(GenericStrings::cancel()), this)),
      m_send(new QPushButton(QString::fromStdString(GenericStrings::send()), this)),
      m_close(new QPushButton(QStringLiteral("\u2715"), this))
{
    AccessibilityIdentifier::set(*this, "ContactSupportViewController");
    // A QWidget subclass paints a style sheet background only with this attribute; the id selector
    // below keeps the white from cascading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#ContactSupportViewController { background: #ffffff; }");  // it covers the Help page
    setAutoFillBackground(true);
    setProperty(LayoutCheck::kOverlayProperty, true);  // presented over the Help page, which it covers whole
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 16);
    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(ContactSupportStrings::title(), "Title", SettingsStyle::kHeaderTitle, this), 1);
    AccessibilityIdentifier::set(*m_close, identifier("CloseButton"));
    m_close->setFlat(true);
    m_close->setStyleSheet("QPushButton { border: none; color: #6f6f6f; font-size: 14px; }");
    header->addWidget(m_close);
    layout->addLayout(header);
    layout->addWidget(makeLabel(ContactSupportStrings::prompt(), "Prompt", SettingsStyle::kLabel, this));
    layout->addSpacing(6);
    layout->addWidget(makeLabel(ContactSupportStrings::description(), "DescriptionLabel", SettingsStyle::kSubtitle, this));
    AccessibilityIdentifier::set(*m_message, identifier("DescriptionTextField"));
    m_message->setStyleSheet("QPlainTextEdit { border: 1px solid #c8c8c8; border-radius: 3px; padding: 0 5px; background: #ffffff; color: #1f1f1f; }");
    // Without this, Tab would type a tab character into the description instead of moving on to
    // the phone field.
    m_message->setTabChangesFocus(true);
    layout->addWidget(m_message, 1);
    layout->addWidget(makeLabel(ContactSupportStrings::phone(), "PhoneLabel", SettingsStyle::kSubtitle, this));
    AccessibilityIdentifier::set(*m_phone, identifier("PhoneTextField"));
    m_phone->setPlaceholderText(QStringLiteral("+15550100100"));
    m_phone->setValidator(new PhoneValidator(m_phone));
    m_phone->setStyleSheet(SettingsStyle::kField);
    layout->addWidget(m_phone);
    QWidget::setTabOrder(m_message, m_phone);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AccessibilityIdentifier::set(*m_cancel, identifier("CancelButton"));
    m_cancel->setStyleSheet(SettingsStyle::kSecondaryButton);
    AccessibilityIdentifier::set(*m_send, identifier("SendButton"));
    m_send->setStyleSheet(SettingsStyle::kPrimaryButton);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    layout->addLayout(buttons);

    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { m_viewModel->message = m_message->toPlainText().toStdString(); });
    connect(m_phone, &QLineEdit::textChanged, this, [this](const QString& text) { m_viewModel->phone = text.toStdString(); });
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    // Cancel and close leave at once, whatever was typed.
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(m_close, &QPushButton::clicked, this, [this] { dismiss(); });
}

void ContactSupportViewController::setLocked(bool locked)
{
    m_phone->setEnabled(!locked);
    // Read-only rather than disabled, so the description can still be scrolled and selected while
    // the send runs.
    m_message->setReadOnly(locked);
    for (auto* button : {m_cancel, m_send, m_close})
        button->setEnabled(!locked);
}

void ContactSupportViewController::send()
{
    // Only focus inside this form is cleared; a focused widget elsewhere keeps it.
    if (auto* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Locked before the call, so that even a completion that runs at once finds the lock set and
    // its unlock comes last.
    setLocked(true);
    QPointer<ContactSupportViewController> weakSelf(this);
    m_viewModel->send([weakSelf](bool sent) {
        if (!weakSelf)
            return;
        // Unlocked on either result: after a failed send the typed text is still there to send
        // again.
        weakSelf->setLocked(false);
        if (sent)
            weakSelf->dismiss();
    });
}

void ContactSupportViewController::close(std::function<void()> completion)
{
    if (auto* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The texts are not trimmed, so a single space in either field already leads to the question.
    if (m_viewModel->message.empty() && m_viewModel->phone.empty()) {
        dismiss();
        completion();
        return;
    }
    // The completion is not kept for later, so the caller has to ask again once the other dialog
    // is gone.
    if (m_viewModel->dialogCenter()->isAnyDialogShown())
        return;
    QPointer<ContactSupportViewController> weakSelf(this);
    m_viewModel->dialogCenter()->showConfirmation({PreferencesStrings::confirmationTitle(), PreferencesStrings::confirmationMessage(),
                                                   GenericStrings::continueButton(), GenericStrings::cancel()},
                                                  [weakSelf, completion] {
                                                      // The form may have gone while the question was
                                                      // open; the completion still runs, since the form is
                                                      // closed either way.
                                                      if (weakSelf)
                                                          weakSelf->dismiss();
                                                      completion();
                                                  },
                                                  nullptr);
}

void ContactSupportViewController::dismiss()
{
    // The form lives on until the event loop deletes it, so a second call can still come, for
    // example from a confirmation answered late; the owner is told only once.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    if (m_onDismissed)
        m_onDismissed();
    // Deleted later because the call can come from a click handler of one of the form's own
    // buttons, which must outlive its signal.
    deleteLater();
}
