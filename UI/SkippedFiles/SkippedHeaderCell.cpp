/*
 * Builds the header once, a separator line stacked over a title label, and lets configure refill
 * both from the model's section as often as needed without making new widgets.
 */
#include "UI/SkippedFiles/SkippedHeaderCell.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

SkippedHeaderCell::SkippedHeaderCell(QWidget* parent) : QWidget(parent), m_titleLabel(new QLabel), m_separatorLine(new QWidget)
{
    AccessibilityIdentifier::set(*m_titleLabel, "SkippedHeaderCell-Title");
    AccessibilityIdentifier::set(*m_separatorLine, "SkippedHeaderCell-Separator");
    ThemeStyles::setOutlet(*m_titleLabel, "titleLabel");
    ThemeStyles::setOutlet(*m_separatorLine, "separatorLine");
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_separatorLine->setFixedHeight(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    // Both widgets were made without a parent; adding them here makes them children of the cell,
    // which then deletes them.
    layout->addWidget(m_separatorLine);
    // The stretch of 1 gives the label all height the line leaves.
    layout->addWidget(m_titleLabel, 1);
}

void SkippedHeaderCell::configure(const Object& model)
{
    m_titleLabel->setText(QString::fromStdString(SkippedFilesViewModel::headerTitle(model.section)));
    m_separatorLine->setVisible(SkippedFilesViewModel::headerShowsSeparator(model.section));
}
