#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Components/DrivesSettings/FolderCellModel.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/DrivesSettings/SizeCellContents.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Kit/GenericActionButton.h"
#include "UI/Kit/ThemeQt.h"

namespace {

QWidget* makeFileCell(const FolderCellModel& model, const std::string& fullPath, std::function<void()> pathAction)
{
    auto* cell = new QWidget;
    auto* icon = new QLabel(cell);
    if (auto image = MimeType::imageName(model.mimeTypeKind))
        icon->setPixmap(QIcon(QString::fromStdString(":/images/" + *image + ".svg")).pixmap(28, 28));
    if (model.thumbnailTooltip)
        icon->setToolTip(QString::fromStdString(*model.thumbnailTooltip));
    AccessibilityIdentifier::set(*icon, "FileCell-Thumbnail");
    auto* name = new QLabel(QString::fromStdString(model.name), cell);
    name->setTextFormat(Qt::PlainText);
    AccessibilityIdentifier::set(*name, "FileCell-Name");
    auto* path = new QPushButton(QString::fromStdString(model.path.empty() ? "/" : model.path), cell);
    path->setFlat(true);
    path->setCursor(Qt::PointingHandCursor);
    path->setStyleSheet(QStringLiteral("QPushButton { color: #8d8d8d; text-align: left; border: none; padding: 0; }"));
    path->setToolTip(QString::fromStdString(fullPath));
    AccessibilityIdentifier::set(*path, "FileCell-Path");
    QObject::connect(path, &QPushButton::clicked, cell, std::move(pathAction));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(name);
    texts->addWidget(path);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    return cell;
}

}  // namespace

ManageOfflineFoldersViewController::ManageOfflineFoldersViewController(
    std::shared_ptr<Provider<OfflineFoldersEntry>> offlineFoldersProvider, std::shared_ptr<ManageOfflineFoldersViewModel> viewModel,
    QWidget* parent)
    : QWidget(parent),
      m_provider(std::move(offlineFoldersProvider)),
      m_viewModel(std::move(viewModel)),
      m_dataSource(std::make_shared<GenericDataSource<OfflineFoldersEntry>>(m_provider, ResultsPage{10, 0})),
      m_titleLabel(new QLabel(this)),
      m_actionButton(new GenericActionButton(QString(), this)),
      m_columnCheckBox(new QCheckBox(this)),
      m_banner(new QLabel(this)),
      m_table(new QTableWidget(this)),
      m_placeholder(new QWidget(this)),
      m_headerSeparator(new QWidget(this))
{
    AccessibilityIdentifier::set(*this, kOwner);
    AccessibilityIdentifier::set(*m_titleLabel, "GenericView-Title");
    AccessibilityIdentifier::set(*m_actionButton, "GenericView-ActionButton");
    AccessibilityIdentifier::set(*m_columnCheckBox, "OfflineFoldersView-Checkbox");
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    AccessibilityIdentifier::set(*m_table, AccessibilityIdentifier::make(kOwner, "Table"));
    AccessibilityIdentifier::set(*m_placeholder, "FoldersEmptyView");
    AccessibilityIdentifier::set(*m_headerSeparator, AccessibilityIdentifier::make(kOwner, "HeaderSeparator"));

    m_titleLabel->setText(QString::fromStdString(OfflineFoldersStrings::title()));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_actionButton->setText(QString::fromStdString(OfflineFoldersStrings::removeSelected()));
    QObject::connect(m_actionButton, &QPushButton::clicked, this, [this] { removeSelected(); });
    QObject::connect(m_columnCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_viewModel->selectAll(m_entries);
        else
            m_viewModel->clearSelection();
        reloadTable();
        updateSelectionControls();
    });

    m_table->setColumnCount(columnCount);
    const int widths[] = {10, 35, 206, 167, 9};
    for (int column = 0; column < columnCount; ++column)
        m_table->setColumnWidth(column, widths[column]);
    QLocale locale;
    auto header = [&](const std::string& text, Qt::Alignment alignment) {
        auto* item = new QTableWidgetItem(locale.toUpper(QString::fromStdString(text)));
        item->setTextAlignment(alignment | Qt::AlignVCenter);
        return item;
    };
    m_table->setHorizontalHeaderItem(leftMarginColumn, new QTableWidgetItem(QString()));
    m_table->setHorizontalHeaderItem(checkColumn, new QTableWidgetItem(QString()));
    m_table->setHorizontalHeaderItem(pathColumn, header(OfflineFoldersStrings::folderColumn(), Qt::AlignLeft));
    m_table->setHorizontalHeaderItem(sizeColumn, header(OfflineFoldersStrings::sizeColumn(), Qt::AlignRight));
    m_table->setHorizontalHeaderItem(rightMarginColumn, new QTableWidgetItem(QString()));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(pathColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setMouseTracking(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) { didClickRow(row, column); });
    QObject::connect(m_table, &QTableWidget::cellEntered, this, [this](int row, int) {
        auto path = m_dataSource->indexPathForRow(row);
        m_viewModel->setHighlighted(path);
    });
    QObject::connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (auto* menu = contextMenu(m_table->rowAt(point.y())))
            menu->popup(m_table->viewport()->mapToGlobal(point));
    });

    auto* placeholderLabel = new QLabel(QString::fromStdString(OfflineFoldersStrings::placeholder()), m_placeholder);
    AccessibilityIdentifier::set(*placeholderLabel, "OfflineFoldersPlaceholder-Message");
    QPalette secondary = placeholderLabel->palette();
    secondary.setColor(QPalette::WindowText, paletteColor("8d8d8d"));
    placeholderLabel->setPalette(secondary);
    auto* placeholderImage = new QLabel(m_placeholder);
    placeholderImage->setPixmap(QIcon(QStringLiteral(":/images/mime_folder.svg")).pixmap(64, 64));
    AccessibilityIdentifier::set(*placeholderImage, "OfflineFoldersPlaceholder-Image");
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(placeholderImage, 0, Qt::AlignHCenter);
    placeholderLayout->addWidget(placeholderLabel, 0, Qt::AlignHCenter);
    placeholderLayout->addStretch();

    m_headerSeparator->setFixedHeight(1);
    m_headerSeparator->setStyleSheet(QStringLiteral("background: #e0e0e0;"));

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_titleLabel, 1);
    titleRow->addWidget(m_actionButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(titleRow);
    layout->addWidget(m_banner);
    layout->addWidget(m_headerSeparator);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_placeholder, 1);

    // The header check box sits over the check column's header.
    m_columnCheckBox->setParent(m_table->horizontalHeader());
    auto placeCheckBox = [this] {
        auto* header = m_table->horizontalHeader();
        auto size = m_columnCheckBox->sizeHint();
        m_columnCheckBox->setGeometry(header->sectionViewportPosition(checkColumn) + (header->sectionSize(checkColumn) - size.width()) / 2,
                                      (header->height() - size.height()) / 2, size.width(), size.height());
    };
    QObject::connect(m_table->horizontalHeader(), &QHeaderView::geometriesChanged, this, placeCheckBox);
    QObject::connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, placeCheckBox);
    placeCheckBox();

    QPointer<ManageOfflineFoldersViewController> weakSelf(this);
    m_refreshToken = m_provider->refreshNotifier()->registerBlock([weakSelf] {
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->refresh();
        });
    });
    updateSelectionControls();
    refresh();
}

ManageOfflineFoldersViewController::~ManageOfflineFoldersViewController() = default;

std::string ManageOfflineFoldersViewController::tabTitle() { return OfflineFoldersStrings::navigationTitle(); }

void ManageOfflineFoldersViewController::refresh()
{
    QPointer<ManageOfflineFoldersViewController> weakSelf(this);
    m_dataSource->reload([weakSelf](std::optional<Error> error) {
        if (weakSelf && !error)
            weakSelf->applyChanges();
        else if (weakSelf)
            weakSelf->updateSelectionControls();
    });
}

void ManageOfflineFoldersViewController::applyChanges()
{
    m_entries = m_dataSource->numberOfSections() > 0 ? m_dataSource->items(0) : std::vector<OfflineFoldersEntry>();
    m_viewModel->keepOnly(m_entries);
    reloadTable();
    updateSelectionControls();
}

void ManageOfflineFoldersViewController::reloadTable()
{
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_entries.size()));
    for (int row = 0; row < static_cast<int>(m_entries.size()); ++row) {
        const auto& entry = m_entries[row];
        auto* checkCell = new QWidget;
        auto* check = new QCheckBox(checkCell);
        AccessibilityIdentifier::set(*check, "CheckboxCell-Checkbox");
        check->setChecked(m_viewModel->isSelected(entry));
        QObject::connect(check, &QCheckBox::clicked, this, [this, row] { toggleRow(row); });
        auto* checkLayout = new QHBoxLayout(checkCell);
        checkLayout->setContentsMargins(0, 0, 0, 0);
        checkLayout->addWidget(check, 0, Qt::AlignCenter);
        m_table->setCellWidget(row, checkColumn, checkCell);
        m_table->setCellWidget(row, pathColumn,
                               makeFileCell(FolderCellModel::ofOfflineFolder(entry), entry.subscribedPath().path(), [this, row] {
                                   if (auto found = entryAt(row))
                                       m_viewModel->showInFinder(*found);
                               }));
        auto* size = new QTableWidgetItem(QString::fromStdString(SizeCellContents::ofOfflineFolder(entry).text()));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        size->setData(Qt::AccessibleTextRole, QStringLiteral("SizeCell-Label"));
        size->setForeground(paletteColor("8d8d8d"));
        m_table->setItem(row, sizeColumn, size);
        QColor background = m_viewModel->isSelected(entry) ? paletteColor("eaf3fb") : QColor(Qt::transparent);
        for (int column = 0; column < columnCount; ++column) {
            if (!m_table->item(row, column))
                m_table->setItem(row, column, new QTableWidgetItem);
            m_table->item(row, column)->setBackground(background);
            m_table->item(row, column)->setToolTip(QString::fromStdString(entry.subscribedPath().path()));
        }
    }
}

void ManageOfflineFoldersViewController::updateSelectionControls()
{
    bool listed = !m_entries.empty();
    m_actionButton->setEnabled(!m_viewModel->selected().empty());
    m_columnCheckBox->setChecked(m_viewModel->allSelected(m_entries));
    m_columnCheckBox->setVisible(listed);
    m_headerSeparator->setVisible(!listed);
    m_placeholder->setVisible(!listed);
    m_table->setVisible(listed);
    m_table->horizontalHeader()->setVisible(listed);
}

std::optional<OfflineFoldersEntry> ManageOfflineFoldersViewController::entryAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return std::nullopt;
    return m_entries[row];
}

void ManageOfflineFoldersViewController::toggleRow(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return;
    m_viewModel->toggleSelection(*entry);
    reloadTable();
    updateSelectionControls();
}

void ManageOfflineFoldersViewController::removeSelected()
{
    m_viewModel->removeSelectedFolders();
    refresh();
}

void ManageOfflineFoldersViewController::didClickRow(int row, int column)
{
    if (column == checkColumn || column == leftMarginColumn)
        return;
    if (auto entry = entryAt(row))
        m_viewModel->showInFinder(*entry);
}

QMenu* ManageOfflineFoldersViewController::contextMenu(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return nullptr;
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    AccessibilityIdentifier::set(*m_menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    bool keys = m_viewModel->isRunningUITests();
    auto* open = m_menu->addAction(QString::fromStdString(OfflineFoldersStrings::contextMenuOpen()));
    open->setObjectName(QStringLiteral("OfflineFoldersView-Menu-Open"));
    auto* remove = m_menu->addAction(QString::fromStdString(OfflineFoldersStrings::contextMenuRemove()));
    remove->setObjectName(QStringLiteral("OfflineFoldersView-Menu-Remove"));
    if (keys) {
        open->setShortcut(QKeySequence(QStringLiteral("O")));
        remove->setShortcut(QKeySequence(QStringLiteral("R")));
    }
    QObject::connect(open, &QAction::triggered, this, [this, entry = *entry] { m_viewModel->showInFinder(entry); });
    QObject::connect(remove, &QAction::triggered, this, [this, entry = *entry] { m_viewModel->removeFolder(entry); });
    return m_menu;
}
