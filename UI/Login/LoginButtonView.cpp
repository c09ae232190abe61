/*
 * Draws a button as two layers: a clickable button without text, and above it a centred container
 * with the title and, while disabled, a spinner. Changes to the title or the enabled state alter
 * the container's content and then call resizeEvent() directly to centre it again.
 */
#include "UI/Login/LoginButtonView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "UI/TestHarness/LayoutCheck.h"

LoginButtonView::LoginButtonView(QWidget* parent) : QWidget(parent)
{
    m_actionButton = new GenericActionButton(QString(), this);
    m_actionButton->setFocusPolicy(Qt::NoFocus);
    m_titleContainer = new QWidget(this);
    // The container lies over the button; clicks on the title have to pass through it.
    m_titleContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleContainer->setProperty(LayoutCheck::kOverlayProperty, true);  // the title and spinner over the button
    m_titleLayout = new QHBoxLayout(m_titleContainer);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->setSpacing(0);
    m_indicatorContainer = new QWidget(m_titleContainer);
    // The width is 0 while there is no spinner, so the title alone is centred.
    m_indicatorContainer->setFixedSize(0, kIndicatorSize);
    m_titleLabel = new QLabel(m_titleContainer);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLayout->addWidget(m_indicatorContainer, 0, Qt::AlignVCenter);
    m_titleLayout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
}

void LoginButtonView::setTitle(const std::string& title)
{
    m_titleLabel->setText(QString::fromStdString(title));
    // The override ignores its event, so null will do.
    resizeEvent(nullptr);
}

void LoginButtonView::setTitleStyle(const char* style) { m_titleLabel->setStyleSheet(style); }

void LoginButtonView::setAccessibilityIdentifier(const std::string& identifier)
{
    AccessibilityIdentifier::set(*m_actionButton, identifier);
    AccessibilityIdentifier::set(*m_titleLabel, identifier);
}

bool LoginButtonView::showsIndicator() const { return m_indicator != nullptr; }

void LoginButtonView::setButtonEnabled(bool enabled)
{
    m_isEnabled = enabled;
    m_actionButton->setEnabled(enabled);
    if (enabled) {
        m_titleLayout->setSpacing(0);
        m_indicatorContainer->setFixedSize(0, kIndicatorSize);
        delete m_indicator;
        // Cleared after the delete, because a null pointer is what tells the next disable to build
        // a new spinner. Disabling twice in a row keeps the running one.
        m_indicator = nullptr;
    } else if (!m_indicator) {
        m_titleLayout->setSpacing(kIndicatorSpacing);
        m_indicatorContainer->setFixedSize(kIndicatorSize, kIndicatorSize);
        m_indicator = new SpinnerView(m_indicatorContainer);
        m_indicator->setGeometry(0, 0, kIndicatorSize, kIndicatorSize);
        m_indicator->show();
        m_indicator->startAnimation();
    }
    resizeEvent(nullptr);
}

void LoginButtonView::resizeEvent(QResizeEvent*)
{
    // The title and spinner move at once, not at the layout's next deferred pass.
    m_titleLayout->invalidate();
    m_titleLayout->activate();
    m_actionButton->setGeometry(rect());
    QSize wanted = m_titleContainer->sizeHint();
    // At a width of 260, a 70 wide title starts at 95; with the spinner the content is 25 + 8 + 70
    // = 103 wide and starts at 78.
    m_titleContainer->setGeometry((width() - wanted.width()) / 2, (height() - wanted.height()) / 2, wanted.width(),
                                  wanted.height());
    m_titleContainer->raise();
}
