/*
 * Lays out one right-aligned label that fills the cell, and configure() replaces its whole text,
 * so a cell used again keeps nothing of its earlier contents.
 */
#include "UI/Settings/OfflineFolders/SizeCell.h"

#include <QHBoxLayout>
#include <QLabel>

#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

SizeCell::SizeCell(QWidget* parent) : QWidget(parent), m_sizeTextField(new QLabel(this))
{
    AccessibilityIdentifier::set(*m_sizeTextField, "SizeCell-Label");
    ThemeStyles::setOutlet(*m_sizeTextField, "sizeTextField");
    // Plain text keeps the label from reading markup in what it is given.
    m_sizeTextField->setTextFormat(Qt::PlainText);
    m_sizeTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 4, 2);
    layout->addWidget(m_sizeTextField, 1);
}

void SizeCell::configure(const SizeCellContents& contents) { m_sizeTextField->setText(QString::fromStdString(contents.text())); }
