/*
 * Lays out a white card with a message over a 32-pixel spinner and restyles the message when the
 * theme provider reports a theme. The theme observer never holds the dialog itself: it gets a
 * shared, nullable pointer to it, which the destructor empties before ending the observation. The
 * spinner starts last, once the layout and the theme observation are in place.
 */
#include "UI/Settings/Drives/ProgressDialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ProgressIndicators.h"

ProgressDialog::ProgressDialog(const std::string& message, QWidget* parent, std::shared_ptr<ThemeProvider> themeProvider)
    : QWidget(parent),
      m_message(message),
      m_messageLabel(new QLabel(this)),
      m_progressIndicatorView(new SpinnerView(this)),
      m_themeOwner(std::make_shared<QPointer<ProgressDialog>>(this)),
      m_themeProvider(themeProvider ? std::move(themeProvider) : ThemeProvider::shared())
{
    setObjectName("ProgressDialog");
    AccessibilityIdentifier::set(*this, "ProgressDialog");
    AccessibilityIdentifier::set(*m_messageLabel, kMessageIdentifier);
    AccessibilityIdentifier::set(*m_progressIndicatorView, "ProgressDialog-Indicator");
    // A QWidget subclass paints a style sheet's background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // White under its own children, whatever the panel it is shown on paints.
    setStyleSheet("#ProgressDialog { background: #ffffff; border-radius: 6px; } #ProgressDialog QWidget { background: transparent; }");
    m_messageLabel->setText(QString::fromStdString(m_message));
    // Plain text keeps a message with characters such as "<" from being read as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_progressIndicatorView->setFixedSize(32, 32);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_progressIndicatorView, 0, Qt::AlignHCenter);
    m_themeToken = m_themeProvider->observe<QPointer<ProgressDialog>>(m_themeOwner, [](QPointer<ProgressDialog>& dialog, const Theme& theme) {
        if (dialog)
            dialog->applyTheme(theme);
    });
    m_progressIndicatorView->startAnimation();
}

ProgressDialog::~ProgressDialog()
{
    *m_themeOwner = nullptr;
    // The owner is emptied first, so a callback that still holds it finds null and does nothing.
    m_themeToken.reset();
}

void ProgressDialog::applyTheme(const Theme& theme)
{
    // A theme without this style leaves the label's look as it was.
    if (auto style = theme.textStyle("progressMessageStyle"))
        ThemeStyles::apply(*style, *m_messageLabel);
}
