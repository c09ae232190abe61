#include "UI/Main/Home/HomeViewController.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Main/Home/RecentsViewController.h"

HomeViewController::HomeViewController(QWidget* parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_emptyLabel(new QLabel(this)), m_heading(nullptr), m_layout(nullptr),
      m_searchField(new QLineEdit(this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    AccessibilityIdentifier::set(*m_list, AccessibilityIdentifier::make(kAccessibilityIdentifier, "RecentsList"));
    AccessibilityIdentifier::set(*m_emptyLabel, AccessibilityIdentifier::make(kAccessibilityIdentifier, "EmptyLabel"));
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;
    layout->setContentsMargins(16, 8, 16, 8);
    AccessibilityIdentifier::set(*m_searchField, AccessibilityIdentifier::make(kAccessibilityIdentifier, "SearchField"));
    refreshPlaceholder();
    QObject::connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (m_onSearch)
            m_onSearch(m_searchField->text().toStdString());
    });
    layout->addWidget(m_searchField);
    auto* heading = new QLabel(QString::fromStdString(localizedString("Recents", "com.orvane.recents.labels.title", "Recents")), this);
    m_heading = heading;
    heading->setStyleSheet("font-weight: 600; color: #1f1f1f;");
    layout->addWidget(heading);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(24, 24));
    layout->addWidget(m_list, 1);
    m_emptyLabel->setText(QString::fromStdString(
        localizedString("Recents", "com.orvane.recents.labels.empty", "Files you open or change appear here.")));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet("color: #5f5f5f;");
    m_emptyLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_emptyLabel, 1);
    setRows({});
}

std::string HomeViewController::searchPlaceholder(const std::string& hotKeyDescription)
{
    std::string placeholder = localizedString("Search", "com.orvane.search.labels.placeholder", "Search for files and folders...");
    if (!hotKeyDescription.empty())
        placeholder += " - " + hotKeyDescription;
    return placeholder;
}

void HomeViewController::setHotKeyDescription(std::function<std::string()> hotKeyDescription)
{
    m_hotKeyDescription = std::move(hotKeyDescription);
    refreshPlaceholder();
}

void HomeViewController::refreshPlaceholder()
{
    m_searchField->setPlaceholderText(QString::fromStdString(searchPlaceholder(m_hotKeyDescription ? m_hotKeyDescription() : "")));
}

void HomeViewController::showEvent(QShowEvent* event)
{
    refreshPlaceholder();
    QWidget::showEvent(event);
}

void HomeViewController::setRows(const std::vector<HomeFileRow>& rows)
{
    if (m_recents)
        return;  // the recents list shows the rows
    m_list->clear();
    for (const auto& row : rows) {
        auto* item = new QListWidgetItem(QIcon(QString(":/images/%1.svg").arg(QString::fromStdString(row.imageName))),
                                         QString::fromStdString(row.name), m_list);
        item->setToolTip(QString::fromStdString(row.folder));
    }
    m_list->setVisible(!rows.empty());
    m_emptyLabel->setVisible(rows.empty());
}

void HomeViewController::configure(const HomeDependencies& dependencies)
{
    if (m_recents || !dependencies.recentsProvider)
        return;
    m_recents = new RecentsViewController(dependencies, this);
    m_heading->hide();
    m_list->hide();
    m_emptyLabel->hide();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_recents, 1);
}
