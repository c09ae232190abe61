#include "UI/Kit/Tables/FileCell.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

FileCell::FileCell(QWidget* parent)
    : QWidget(parent), m_nameButton(new HoverableButton), m_pathButton(new HoverableButton), m_mimeTypeIconView(new MimeTypeIconView)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    layout->addWidget(m_mimeTypeIconView, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_nameButton);
    texts->addWidget(m_pathButton);
    layout->addLayout(texts, 1);
    for (auto* button : {m_nameButton, m_pathButton})
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    prepareForReuse();
}

void FileCell::prepareForReuse() { m_mimeTypeIconView->setPlaceholderImage(QPixmap(":/images/mime_img.svg")); }

void FileCell::configure(const FileCellViewModel& model)
{
    // The earlier row's picture goes (its load is cancelled) before this row's arrives.
    prepareForReuse();
    m_nameButton->setText(QString::fromStdString(model.name));
    m_pathButton->setText(QString::fromStdString(model.path));
    if (model.thumbnail)
        m_mimeTypeIconView->load(model.thumbnail);
    m_mimeTypeIconView->setToolTip(model.thumbnailTooltip ? QString::fromStdString(*model.thumbnailTooltip) : QString());
    AccessibilityIdentifier::set(*m_nameButton, "FileCell-Title");
    AccessibilityIdentifier::set(*m_pathButton, "FileCell-Subtitle");
    AccessibilityIdentifier::set(*m_mimeTypeIconView, "FileCell-Thumbnail");
}
