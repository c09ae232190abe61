/*
 * Lays a text field over the whole widget and floats a small container above its right end. The
 * button and the spinner share that container, and showProgress() and hideProgress() swap which of
 * them is visible.
 */
#include "UI/Kit/TextFields/TextInputWithButton.h"

#include <QIcon>

#include "UI/Kit/TextFields/CopyableTextField.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "UI/TestHarness/LayoutCheck.h"

TextInputWithButton::TextInputWithButton(QWidget* parent)
    : QWidget(parent),
      m_textField(new CopyableTextField(CopyableTextField::Kind::plain, this)),
      m_buttonContainer(new QWidget(this)),
      m_button(new CursorAwareButton(QString(), m_buttonContainer))
{
    setObjectName("TextInputWithButton");
    m_textField->setObjectName("TextInputWithButton-TextField");
    m_button->setObjectName("TextInputWithButton-Button");
    // The right padding of 30 holds the 12 margin and the 14 button, leaving 4 so typed text does
    // not run under it.
    m_textField->setStyleSheet("QLineEdit { background: #ffffff; border: 1px solid #cccccc; padding: 2px 30px 2px 8px; color: #333333; }");
    m_button->setIcon(QIcon(QStringLiteral(":/images/search_ic.svg")));
    m_button->setIconSize(QSize(kButtonSize, kButtonSize));
    m_button->setFlat(true);
    // A click on the button leaves the keyboard focus in the text field.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setStyleSheet("QPushButton { border: none; padding: 0; }");
    m_buttonContainer->setFixedSize(kButtonSize, kButtonSize);
    m_buttonContainer->setProperty(LayoutCheck::kOverlayProperty, true);  // in the field's trailing padding
    m_button->setGeometry(0, 0, kButtonSize, kButtonSize);
    setMinimumHeight(28);
}

void TextInputWithButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_textField->setGeometry(rect());
    // At 200 by 28 the container goes to x 174 (200 - 12 - 14) and y 7.
    m_buttonContainer->move(width() - kButtonMargin - kButtonSize, (height() - kButtonSize) / 2);
    m_buttonContainer->raise();
}

void TextInputWithButton::showProgress()
{
    m_button->hide();
    if (!m_progressIndicator) {
        m_progressIndicator = new SpinnerView(m_buttonContainer);
        m_progressIndicator->setObjectName("TextInputWithButton-Progress");
    }
    m_progressIndicator->setGeometry(m_buttonContainer->rect());
    m_progressIndicator->show();
    m_progressIndicator->startAnimation();
}

void TextInputWithButton::hideProgress()
{
    // Without an earlier showProgress() there is no spinner, and only the button is shown.
    if (m_progressIndicator) {
        m_progressIndicator->stopAnimation();
        m_progressIndicator->hide();
    }
    m_button->show();
}
