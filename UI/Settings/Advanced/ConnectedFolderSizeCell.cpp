/*
 * Lays out a stretching, right-aligned size label beside a flat button of fixed width. The cell
 * gives the button no click handler of its own; whoever places the cell connects it through
 * moreButton().
 */
#include "UI/Settings/Advanced/ConnectedFolderSizeCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

ConnectedFolderSizeCell::ConnectedFolderSizeCell(QWidget* parent)
    : QWidget(parent), m_sizeTextField(new QLabel), m_moreButton(new QPushButton(QStringLiteral("\u22ef")))
{
    AccessibilityIdentifier::set(*m_sizeTextField, "SizeCell-Label");
    AccessibilityIdentifier::set(*m_moreButton, "ConnectedFolderSizeCell-MoreButton");
    ThemeStyles::setOutlet(*m_sizeTextField, "sizeTextField");
    // Shows the text literally, even if it looks like markup.
    m_sizeTextField->setTextFormat(Qt::PlainText);
    m_sizeTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_moreButton->setFlat(true);
    m_moreButton->setFixedWidth(24);
    m_moreButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    // Adding them to the layout makes this cell the parent of both widgets, so it deletes them.
    layout->addWidget(m_sizeTextField, 1);
    layout->addWidget(m_moreButton);
}

void ConnectedFolderSizeCell::configure(const SizeCellContents& contents)
{
    m_sizeTextField->setText(QString::fromStdString(contents.text()));
}
