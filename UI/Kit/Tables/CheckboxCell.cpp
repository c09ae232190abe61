#include "UI/Kit/Tables/CheckboxCell.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "UI/Kit/Views/AccessibilityIdentifier.h"

CheckboxCell::CheckboxCell(QWidget* parent) : QWidget(parent), m_checkboxButton(new QCheckBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kLeadingInset, 0, 0, 0);
    layout->addWidget(m_checkboxButton, 0, Qt::AlignCenter);
}

void CheckboxCell::configure(const bool& checked)
{
    m_checkboxButton->setChecked(checked);
    AccessibilityIdentifier::set(*m_checkboxButton, "CheckboxCell-Checkbox");
}
