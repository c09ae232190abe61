/*
 * Builds a box with a title above a wrapped text and keeps it hidden until it is needed.
 * configure() fills in the texts and applies the theme style for a pause or a failure, but does
 * not change visibility; showing and hiding are separate calls.
 */
#include "UI/Collaboration/Windows/CollaborationReasonView.h"

#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

CollaborationReasonView::CollaborationReasonView(QWidget* parent)
    : QWidget(parent), m_titleLabel(new QLabel), m_descriptionLabel(new QLabel), m_containerView(new QWidget)
{
    AccessibilityIdentifier::set(*this, "CollaborationReason");
    AccessibilityIdentifier::set(*m_titleLabel, "CollaborationReason-Title");
    AccessibilityIdentifier::set(*m_descriptionLabel, "CollaborationReason-Description");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(26, 0, 0, 0);
    outer->addWidget(m_containerView);
    m_containerView->setObjectName("CollaborationReason-Container");
    // The attribute makes Qt paint a styled background for this widget.
    m_containerView->setAttribute(Qt::WA_StyledBackground);
    auto* inner = new QVBoxLayout(m_containerView);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(4);
    QFont bodyFont = m_descriptionLabel->font();
    bodyFont.setPointSize(9);
    m_descriptionLabel->setFont(bodyFont);
    ThemeStyles::setOutlet(*m_titleLabel, "titleLabel");
    ThemeStyles::setOutlet(*m_descriptionLabel, "descriptionLabel");
    ThemeStyles::setOutlet(*m_containerView, "containerView");
    m_descriptionLabel->setWordWrap(true);
    inner->addWidget(m_titleLabel);
    inner->addWidget(m_descriptionLabel);
    // An explicit hide keeps the panel from appearing together with its parent when the window is
    // shown.
    QWidget::hide();
}

void CollaborationReasonView::configure(const CollaborationReasonTexts& texts)
{
    m_paused = texts.paused;
    m_titleLabel->setText(QString::fromStdString(texts.title));
    m_descriptionLabel->setText(QString::fromStdString(texts.body));
    const auto& theme = ThemeProvider::shared()->currentTheme();
    // The style is dereferenced unchecked, so the current theme must know both names.
    ThemeStyles::apply(*theme.compoundStyle(texts.paused ? "pausedCollaborationReasonStyle" : "failedCollaborationReasonStyle"), *this);
}

void CollaborationReasonView::showAnimated()
{
    // isHidden() reads the panel's own flag. isVisible() would also be false while the window
    // around it is not on screen, and so could not tell whether the panel was already shown.
    if (isHidden())
        show();
}

void CollaborationReasonView::hideAnimated()
{
    if (!isHidden())
        hide();
}
