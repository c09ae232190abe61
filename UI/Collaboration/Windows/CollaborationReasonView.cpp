#include "UI/Collaboration/Windows/CollaborationReasonView.h"

#include <QVBoxLayout>

#include "UI/Kit/AccessibilityIdentifier.h"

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
    m_containerView->setAttribute(Qt::WA_StyledBackground);
    auto* inner = new QVBoxLayout(m_containerView);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(4);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(8);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    QFont bodyFont = m_descriptionLabel->font();
    bodyFont.setPointSize(9);
    m_descriptionLabel->setFont(bodyFont);
    m_descriptionLabel->setWordWrap(true);
    inner->addWidget(m_titleLabel);
    inner->addWidget(m_descriptionLabel);
    QWidget::hide();
}

void CollaborationReasonView::configure(const CollaborationReasonTexts& texts)
{
    m_paused = texts.paused;
    m_titleLabel->setText(QString::fromStdString(texts.title));
    m_descriptionLabel->setText(QString::fromStdString(texts.body));
    const char* accent = texts.paused ? "#F5A623" : "#C60000";
    const char* fill = texts.paused ? "#FEF6E9" : "#FCEBEB";
    m_containerView->setStyleSheet(QString("#CollaborationReason-Container { background-color: %1; border-left: 3px solid %2; }")
                                       .arg(fill, accent));
    m_titleLabel->setStyleSheet(QString("color: %1; background: transparent;").arg(accent));
    m_descriptionLabel->setStyleSheet("color: #4a4a4a; background: transparent;");
}

void CollaborationReasonView::showAnimated()
{
    if (isHidden())
        show();
}

void CollaborationReasonView::hideAnimated()
{
    if (!isHidden())
        hide();
}
