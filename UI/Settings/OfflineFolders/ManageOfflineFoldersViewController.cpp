/*
 * Lists the offline folders in a table with a check box per row, and lets the user open or remove
 * them. The provider feeds a data source; each successful reload copies its items into m_entries,
 * the list against which rows, clicks and menus are resolved. Selection and highlight live in the
 * view model, not in the widgets, so cells can be thrown away and rebuilt at will. After a change
 * to the selection or the list, the table is reloaded first and the controls around it are updated
 * next.
 */
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include "Components/DrivesSettings/FolderCellModel.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/DrivesSettings/SizeCellContents.h"
#include "Components/UIKit/DataSource/FileCellViewModel.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/CheckboxCell.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/TableRowStyleDelegate.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/OfflineFolders/SizeCell.h"
#include "UI/Settings/SettingsPageTitle.h"

namespace {

// The columns in table order with their widths in points and their titles' alignment; the folder takes
// what the others leave.
struct ColumnSetup {
    // The name under which the column's text and its cell are both registered.
    const char* identifier;
    int width;
    Qt::Alignment alignment;
};
// The order matters: configureTableView() uses an entry's position as the table's column index,
// and didClickRow() compares such indices. The fixed columns take 10 + 35 + 167 + 9 = 221, so in a
// table 600 wide the path column stretches to 379; its 206 is only a starting width.
constexpr ColumnSetup kColumns[] = {{"leftMarginColumn", 10, Qt::AlignLeft},
                                    {"checkColumn", 35, Qt::AlignHCenter},
                                    {"pathColumn", 206, Qt::AlignLeft},
                                    {"sizeColumn", 167, Qt::AlignRight},
                                    {"rightMarginColumn", 9, Qt::AlignLeft}};

// Derived from the table above, so cells are placed in the same order in which the columns are
// sized.
std::vector<std::string> columnIdentifiers()
{
    std::vector<std::string> identifiers;
    for (const auto& column : kColumns)
        identifiers.emplace_back(column.identifier);
    return identifiers;
}

FileCellViewModel fileCellModel(const OfflineFoldersEntry& entry)
{
    const auto folder = FolderCellModel::ofOfflineFolder(entry);
    // An entry with an empty path stands for the root and is shown as "/".
    return FileCellViewModel{folder.path.empty() ? "/" : folder.path, folder.name, Thumbnail::mimeIcon("", folder.mimeTypeKind),
                             folder.thumbnailTooltip};
}

}  // namespace

// The order of the steps counts. Columns and cells are registered before the table is installed,
// the widgets exist before the view is loaded, and the first refresh comes last, when its result
// has somewhere to go.
ManageOfflineFoldersViewController::ManageOfflineFoldersViewController(
    std::shared_ptr<Provider<OfflineFoldersEntry>> offlineFoldersProvider, std::shared_ptr<ManageOfflineFoldersViewModel> viewModel,
    QWidget* parent)
    : GenericViewController(parent),
      m_provider(std::move(offlineFoldersProvider)),
      m_viewModel(std::move(viewModel)),
      m_dataSource(std::make_shared<GenericDataSource<OfflineFoldersEntry>>(m_provider, ResultsPage{10, 0})),
      m_columnCheckBox(new QCheckBox(this)),
      m_banner(new QLabel(this)),
      m_placeholder(new QWidget(this)),
      m_headerSeparator(new QWidget(this))
{
    AccessibilityIdentifier::set(*this, kOwner);
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    AccessibilityIdentifier::set(*m_placeholder, "FoldersEmptyView");
    AccessibilityIdentifier::set(*m_headerSeparator, AccessibilityIdentifier::make(kOwner, "HeaderSeparator"));

    // The title bar: the page's title and "Remove Selected".
    auto* header = new QWidget(this);
    auto* title = new QLabel(header);
    title->setTextFormat(Qt::PlainText);
    // Created without a text; setTexts() fills in both the button and the title.
    auto* action = new GenericActionButton(QString(), header);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(action);
    setHeaderView(header);
    setTitleLabel(title);
    SettingsPageTitle::apply(*title);
    setActionButton(action);

    // Reacts to clicked, which setChecked() does not emit, so updateSelectionControls() can set
    // the box without changing the selection.
    QObject::connect(m_columnCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_viewModel->selectAll(m_entries);
        else
            m_viewModel->clearSelection();
        reloadTable();
        updateSelectionControls();
    });

    // The columns' texts (what the table model reads) and the cells each column shows.
    auto& columns = m_dataSource->columnRegistry();
    // The closures below share ownership of the view model, so they do not depend on the page
    // being alive.
    auto model = m_viewModel;
    columns.registerMarginColumn("leftMarginColumn");
    columns.registerColumn("checkColumn", [model](const OfflineFoldersEntry& entry, const IndexPath&) {
        // The selection is turned into a text here, "1" or "0"; the check box itself comes from
        // the cell registered further down.
        return CellContents{model->isSelected(entry) ? "1" : "0", std::nullopt, "CheckboxCell-Checkbox"};
    });
    columns.registerColumn("pathColumn", [](const OfflineFoldersEntry& entry, const IndexPath&) {
        return CellContents{FolderCellModel::ofOfflineFolder(entry).name, entry.subscribedPath().path(), "FileCell-Name"};
    });
    columns.registerColumn("sizeColumn", [](const OfflineFoldersEntry& entry, const IndexPath&) {
        return CellContents{SizeCellContents::ofOfflineFolder(entry).text(), entry.subscribedPath().path(), "SizeCell-Label"};
    });
    columns.registerMarginColumn("rightMarginColumn");

    // Cells and notices may call back when the page is already gone, so they hold this pointer and
    // test it at each use.
    QPointer<ManageOfflineFoldersViewController> weakSelf(this);
    // Every cell of a row tells the folder's full path.
    auto tooltip = [weakSelf](QWidget& cell, const IndexPath& indexPath) {
        // The entry is looked up when the cell is set up. A row outside the list gets no tooltip.
        if (auto entry = weakSelf ? weakSelf->entryAt(indexPath.flatRow) : std::nullopt)
            cell.setToolTip(QString::fromStdString(entry->subscribedPath().path()));
    };
    // The first function styles the cell from the current theme; the second sets up what depends
    // on its row.
    auto fileCell = CellDescriptor<FileCellViewModel>::make<FileCell>(
        [](FileCell& cell, const FileCellViewModel&, const IndexPath&) {
            ThemeStyles::applyFileCellStyle(ThemeProvider::shared()->currentTheme(), cell, true);
        },
        [weakSelf, tooltip](FileCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            tooltip(cell, indexPath);
            // The cell is the connection's context, so the connection ends with it. The row is
            // resolved at the click, and one beyond the current list does nothing.
            QObject::connect(cell.pathButton(), &QAbstractButton::clicked, &cell, [weakSelf, row = indexPath.flatRow] {
                if (auto entry = weakSelf ? weakSelf->entryAt(row) : std::nullopt)
                    weakSelf->m_viewModel->showInFinder(*entry);
            });
        });
    auto sizeCell = CellDescriptor<SizeCellContents>::make<SizeCell>(
        [](SizeCell& cell, const SizeCellContents&, const IndexPath&) {
            ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("sizeCellStyle"), cell);
        },
        [tooltip](SizeCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            tooltip(cell, indexPath);
        });
    // Check box cells have no styling step, only the setup for their row.
    auto checkboxCell = CellDescriptor<bool>::make<CheckboxCell>(nullptr, [weakSelf, tooltip](CheckboxCell& cell, const IndexPath& indexPath) {
        cell.setAttribute(Qt::WA_TranslucentBackground);
        tooltip(cell, indexPath);
        // The click goes to the view model, and the rebuilt cell then shows what the model holds.
        // The box's own state is never read.
        QObject::connect(cell.checkboxButton(), &QCheckBox::clicked, &cell, [weakSelf, row = indexPath.flatRow] {
            if (weakSelf)
                weakSelf->toggleRow(row);
        });
    });
    m_cells.registerMargin("leftMarginColumn");
    m_cells.registerMargin("rightMarginColumn");
    m_cells.registerColumn<FileCellViewModel>("pathColumn", fileCell,
                                              [](const OfflineFoldersEntry& entry, const IndexPath&) { return fileCellModel(entry); });
    m_cells.registerColumn<SizeCellContents>("sizeColumn", sizeCell, [](const OfflineFoldersEntry& entry, const IndexPath&) {
        return SizeCellContents::ofOfflineFolder(entry);
    });
    // The state is read from the view model whenever the cell's contents are asked for, so a
    // rebuilt cell cannot show an old selection.
    m_cells.registerColumn<bool>("checkColumn", checkboxCell,
                                 [model](const OfflineFoldersEntry& entry, const IndexPath&) { return model->isSelected(entry); });

    // Only the folder and size columns have titles. They are passed as functions, not as finished
    // strings.
    m_model = new TitledColumnsDataSourceModel<OfflineFoldersEntry>(m_dataSource, kRowHeight,
                                                        {{"pathColumn", &OfflineFoldersStrings::folderColumn},
                                                         {"sizeColumn", &OfflineFoldersStrings::sizeColumn}},
                                                        this);
    // The callback puts the cell widgets into the table. It may come before the view is loaded, in
    // which case placeCells() returns at once.
    auto* table = installTableView(kOwner, m_model, [this] { placeCells(); });
    setThemeProvider(ThemeProvider::shared());

    auto* placeholderLabel = new QLabel(QString::fromStdString(OfflineFoldersStrings::placeholder()), m_placeholder);
    placeholderLabel->setTextFormat(Qt::PlainText);
    AccessibilityIdentifier::set(*placeholderLabel, "OfflineFoldersPlaceholder-Message");
    ThemeStyles::setOutlet(*placeholderLabel, "noFoldersLabel");
    auto* placeholderImage = new QLabel(m_placeholder);
    placeholderImage->setPixmap(QIcon(QStringLiteral(":/images/mime_folder.svg")).pixmap(64, 64));
    AccessibilityIdentifier::set(*placeholderImage, "OfflineFoldersPlaceholder-Image");
    ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("foldersEmptyViewStyle"), *m_placeholder);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(placeholderImage, 0, Qt::AlignHCenter);
    placeholderLayout->addWidget(placeholderLabel, 0, Qt::AlignHCenter);
    placeholderLayout->addStretch();

    m_headerSeparator->setFixedHeight(1);
    m_headerSeparator->setStyleSheet(QStringLiteral("background: #e0e0e0;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(header);
    layout->addWidget(m_banner);
    layout->addWidget(m_headerSeparator);
    layout->addWidget(table, 1);
    layout->addWidget(m_placeholder, 1);

    // The notice is moved to the main queue, and the pointer is tested there, since the page can
    // be destroyed while the block waits.
    m_refreshToken = m_provider->refreshNotifier()->registerBlock([weakSelf] {
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->refresh();
        });
    });
    // The page answers before it first shows (the window asks its texts and state).
    loadViewIfNeeded();
    // With m_entries still empty this shows the placeholder, until the refresh below brings
    // folders.
    updateSelectionControls();
    refresh();
}

ManageOfflineFoldersViewController::~ManageOfflineFoldersViewController()
{
    // The table belongs to the base part, which is destroyed after this one. The hooks that lead
    // back here are removed now, so the table cannot call into members that no longer exist.
    tableView().setContextMenuDelegate(nullptr);
    tableView().setReloadHook(nullptr);
    // The delegate asks this page for highlight and selection while painting, so it is cut off as
    // well.
    if (auto* delegate = dynamic_cast<TableRowStyleDelegate*>(tableView().itemDelegate()))
        delegate->detach();
    // Ends the model's signals to this page before the members their handlers use go away.
    disconnect(m_model, nullptr, this, nullptr);
    // The header outlives this part of the screen (the base's destructor hides and removes it): its
    // signals no longer reach the check box's placement here.
    if (auto* header = headerCell())
        disconnect(header, nullptr, this, nullptr);
}

std::string ManageOfflineFoldersViewController::tabTitle() { return OfflineFoldersStrings::navigationTitle(); }

void ManageOfflineFoldersViewController::setTexts()
{
    titleLabel()->setText(QString::fromStdString(OfflineFoldersStrings::title()));
    actionButton()->setText(QString::fromStdString(OfflineFoldersStrings::removeSelected()));
}

void ManageOfflineFoldersViewController::setAccessibilityIdentifiers()
{
    GenericViewController::setAccessibilityIdentifiers();
    AccessibilityIdentifier::set(*m_columnCheckBox, "OfflineFoldersView-Checkbox");
}

void ManageOfflineFoldersViewController::configureTableView()
{
    // The base sets the table up first; the lines below then override parts of it.
    GenericViewController::configureTableView();
    auto& table = tableView();
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setFocusPolicy(Qt::NoFocus);
    QPointer<ManageOfflineFoldersViewController> weakSelf(this);
    // The delegate asks two questions per row: whether it is highlighted and whether it is
    // selected. Both answers come from the view model at that moment, so a repaint is enough to
    // show a new highlight.
    table.setItemDelegate(new TableRowStyleDelegate(
        [weakSelf](int row) { return weakSelf && weakSelf->m_viewModel->highlighted() && weakSelf->m_viewModel->highlighted()->flatRow == row; },
        &table,
        [weakSelf](int row) {
            auto entry = weakSelf ? weakSelf->entryAt(row) : std::nullopt;
            return entry && weakSelf->m_viewModel->isSelected(*entry);
        }));
    auto* header = headerCell();
    // Otherwise the last section, the 9-point right margin, would take up spare width that belongs
    // to the path column.
    header->setStretchLastSection(false);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        table.setColumnWidth(column, kColumns[column].width);
        const bool path = std::string_view(kColumns[column].identifier) == "pathColumn";
        // Just one section stretches; the others keep the widths set above.
        header->setSectionResizeMode(column, path ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->aligned(column, kColumns[column].alignment);
    }
    // The header check box sits over the check column's title.
    m_columnCheckBox->setParent(header);
    // The box is a plain child of the header and in no layout, so it has to be moved by hand
    // whenever the header or a section changes.
    QObject::connect(header, &QHeaderView::geometriesChanged, this, [this] { placeColumnCheckBox(); });
    QObject::connect(header, &QHeaderView::sectionResized, this, [this] { placeColumnCheckBox(); });
    // Gives the box its first position. setParent() has hidden it, and updateSelectionControls()
    // shows it again when there are rows.
    placeColumnCheckBox();
    table.setContextMenuDelegate(this);
    setEnableHighlighting(true);
    placeCells();
}

// Centres the header's box in what the check column leaves after the cells' leading inset. If the
// inset were 3 and the box 16 wide, a 35-wide column would leave room for 32, so the box would
// start 3 + 8 = 11 from the column's left edge.
void ManageOfflineFoldersViewController::placeColumnCheckBox()
{
    // A header signal can arrive when there is no header to measure; nothing is placed then.
    auto* header = headerCell();
    if (!header)
        return;
    // In line with the rows' boxes.
    const auto size = m_columnCheckBox->sizeHint();
    const int room = header->sectionSize(checkColumn) - CheckboxCell::kLeadingInset;
    m_columnCheckBox->setGeometry(header->sectionViewportPosition(checkColumn) + CheckboxCell::kLeadingInset + (room - size.width()) / 2,
                                  (header->height() - size.height()) / 2, size.width(), size.height());
}

void ManageOfflineFoldersViewController::applyTheme(const Theme& theme)
{
    GenericViewController::applyTheme(theme);
    // The placeholder is not part of the table, so its style is applied separately on a theme
    // change.
    ThemeStyles::apply(*theme.compoundStyle("foldersEmptyViewStyle"), *m_placeholder);
}

void ManageOfflineFoldersViewController::placeCells()
{
    // The table callback can fire before the view is loaded, when there is nothing to place into.
    if (!isViewLoaded())
        return;
    auto& table = tableView();
    // Row heights are set before the cells are placed in the rows.
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row)
        table.setRowHeight(row, static_cast<int>(m_dataSource->heightOfRow(row, kRowHeight)));
    m_cells.place(table, *m_dataSource, columnIdentifiers());
}

// Asks the data source to reload and continues in its callback. After an error the last good list
// stays in m_entries, and only the controls are brought up to date.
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
    // The folders all sit in section 0. A source without sections gives an empty list, not an
    // access to a missing section.
    m_entries = m_dataSource->numberOfSections() > 0 ? m_dataSource->items(0) : std::vector<OfflineFoldersEntry>();
    // Must come before the two calls below, since both the check boxes and the remove button read
    // the selection.
    m_viewModel->keepOnly(m_entries);
    reloadTable();
    updateSelectionControls();
}

void ManageOfflineFoldersViewController::reloadTable()
{
    // The cells are made anew: the check boxes follow the selection.
    tableView().reloadData();
}

// Brings everything outside the rows in line with the list and the selection. With three folders
// listed and two selected, the remove button is enabled, the header box is unchecked, the table
// shows and the placeholder is hidden.
void ManageOfflineFoldersViewController::updateSelectionControls()
{
    const bool listed = !m_entries.empty();
    // The button depends on the selection, while the visibility below depends only on whether
    // there are folders.
    actionButton()->setEnabled(!m_viewModel->selected().empty());
    m_columnCheckBox->setChecked(m_viewModel->allSelected(m_entries));
    m_columnCheckBox->setVisible(listed);
    // The line stands in for the table's header while the table is hidden.
    m_headerSeparator->setVisible(!listed);
    m_placeholder->setVisible(!listed);
    tableView().setVisible(listed);
    // The column titles show with the rows (a header made while its table was hidden stays hidden).
    if (auto* header = headerCell())
        header->setVisible(listed);
}

// Turns a table row into a folder. The result is a copy, so it stays valid when a refresh replaces
// m_entries.
std::optional<OfflineFoldersEntry> ManageOfflineFoldersViewController::entryAt(int row) const
{
    // Negative rows are refused before the cast below, which would turn -1 into a huge index.
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return std::nullopt;
    return m_entries[static_cast<std::size_t>(row)];
}

void ManageOfflineFoldersViewController::toggleRow(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return;
    // The model changes first, because the reload and the controls both read the selection back
    // from it.
    m_viewModel->toggleSelection(*entry);
    reloadTable();
    updateSelectionControls();
}

void ManageOfflineFoldersViewController::actionButtonClicked()
{
    m_viewModel->removeSelectedFolders();
    // Reloads the list at once, without waiting for the provider's notice.
    refresh();
}

void ManageOfflineFoldersViewController::didClickRow(int row, int column)
{
    // The check box handles its own clicks, so a click beside it in that column, or in the left
    // margin, must not open the folder.
    if (column == checkColumn || column == leftMarginColumn)
        return;
    if (auto entry = entryAt(row))
        m_viewModel->showInFinder(*entry);
}

void ManageOfflineFoldersViewController::didClickCell(const IndexPath& indexPath, int column) { didClickRow(indexPath.flatRow, column); }

// Moves the highlight and repaints just the two rows concerned. Going from row 2 to row 5 repaints
// 2 and 5; moving within row 5 repaints nothing.
void ManageOfflineFoldersViewController::highlightRow(const IndexPath& indexPath)
{
    auto previous = m_viewModel->highlighted();
    if (previous && previous->flatRow == indexPath.flatRow)
        return;
    // Set before the repaints, because the delegate reads the highlighted row from the view model.
    m_viewModel->setHighlighted(indexPath);
    if (previous)
        repaintRow(previous->flatRow);
    repaintRow(indexPath.flatRow);
}

void ManageOfflineFoldersViewController::removeHighlight()
{
    auto previous = m_viewModel->highlighted();
    if (!previous)
        return;
    // The old row was copied above, as it is needed for the repaint after the model has forgotten
    // it.
    m_viewModel->setHighlighted(std::nullopt);
    repaintRow(previous->flatRow);
}


std::unique_ptr<QMenu> ManageOfflineFoldersViewController::menuForRow(GenericTableView&, const IndexPath& indexPath)
{
    // The caller takes ownership of the menu, unlike with contextMenu(), which keeps it as a child
    // of the page.
    return makeMenu(indexPath.flatRow);
}

QMenu* ManageOfflineFoldersViewController::contextMenu(int row)
{
    auto menu = makeMenu(row);
    // A row without a folder returns null and leaves the menu from an earlier call untouched.
    if (!menu)
        return nullptr;
    // The page keeps one such menu at a time; the former one is deleted later from the event loop,
    // so it may still be finishing its work.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu.release();
    return m_menu;
}

// Builds the menu for one row, or returns null when the row has no folder. Both ways of asking for
// a menu end here.
std::unique_ptr<QMenu> ManageOfflineFoldersViewController::makeMenu(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    AccessibilityIdentifier::set(*menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    const bool keys = m_viewModel->isRunningUITests();
    auto* open = menu->addAction(QString::fromStdString(OfflineFoldersStrings::contextMenuOpen()));
    open->setObjectName(QStringLiteral("OfflineFoldersView-Menu-Open"));
    auto* remove = menu->addAction(QString::fromStdString(OfflineFoldersStrings::contextMenuRemove()));
    remove->setObjectName(QStringLiteral("OfflineFoldersView-Menu-Remove"));
    // The single-letter shortcuts exist only during UI tests.
    if (keys) {
        open->setShortcut(QKeySequence(QStringLiteral("O")));
        remove->setShortcut(QKeySequence(QStringLiteral("R")));
    }
    // Both actions hold a copy of the entry and not its row. If the list is refreshed while the
    // menu is open and the rows shift, they still act on the folder the menu was opened for.
    QObject::connect(open, &QAction::triggered, this, [this, entry = *entry] { m_viewModel->showInFinder(entry); });
    QObject::connect(remove, &QAction::triggered, this, [this, entry = *entry] { m_viewModel->removeFolder(entry); });
    return menu;
}
