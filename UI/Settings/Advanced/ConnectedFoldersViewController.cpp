/*
 * Shows a provider's entries as a table and turns clicks, menu choices and the connect button into
 * view model calls. Entries flow from the provider through the data source, whose first section
 * reload() copies into m_entries; reloadTable() then shows either the table or the placeholder.
 * User actions carry a row number, and perform() looks the entry up in m_entries when the action
 * runs. Connecting takes two dialogs in turn, then the view model, then another reload. Work that
 * finishes later holds the page through a QPointer and checks it before use.
 */
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/RowLookup.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/DrivesSettings/SizeCellContents.h"
#include "Components/UIKit/DataSource/FileCellViewModel.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/TableRowStyleDelegate.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"
#include "UI/Settings/Advanced/ConnectedFolderSizeCell.h"

namespace {

// The columns in table order with their widths in points; the folder takes what the others leave.
struct ColumnSetup {
    const char* identifier;
    int width;
};
// The position here is the table's column number, so the order has to match the Column enum and
// the list in placeCells(). The path column's 344 is only a starting width, because it stretches:
// the others take 10 + 90 + 7 = 107, so a viewport 500 wide leaves it 393.
constexpr ColumnSetup kColumns[] = {{"leftMarginColumn", 10}, {"pathColumn", 344}, {"sizeColumn", 90}, {"rightMarginColumn", 7}};

// A provider of no folders, for a page made without one.
class NoFolders final : public Provider<ConnectedFoldersEntry> {
public:
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // Answers before load() returns, and without an error.
    void load(const ResultsPage&, Completion completion) override { completion({{}}, std::nullopt); }

private:
    // Has to exist although nothing here ever triggers it, because the page's constructor
    // registers with its provider's notifier unconditionally.
    const std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

}  // namespace

// A null provider is replaced by NoFolders and a null picker is checked for where it is used, but
// the view model is dereferenced unchecked and must not be null. The data source is built from
// m_provider rather than the parameter, which has been moved from by then; this relies on
// m_provider being declared first.
ConnectedFoldersViewController::ConnectedFoldersViewController(std::shared_ptr<Provider<ConnectedFoldersEntry>> provider,
                                                               std::shared_ptr<ConnectedFoldersViewModel> viewModel,
                                                               std::shared_ptr<ConnectedFolderPickerDialog> picker, QWidget* parent)
    : GenericViewController(parent),
      m_provider(provider ? std::move(provider) : std::make_shared<NoFolders>()),
      m_viewModel(std::move(viewModel)),
      m_picker(std::move(picker)),
      m_dataSource(std::make_shared<GenericDataSource<ConnectedFoldersEntry>>(m_provider, ResultsPage{10, 0})),
      m_banner(new QLabel(this)),
      m_placeholder(new QWidget(this)),
      m_connectButton(new QPushButton(QString::fromStdString(AdvancedStrings::connectAction()), this))
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "Page"));
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    AccessibilityIdentifier::set(*m_placeholder, "FoldersEmptyView");
    AccessibilityIdentifier::set(*m_connectButton, AccessibilityIdentifier::make(kOwner, "ConnectButton"));

    // The generic screen's title bar stays hidden: the window's tab says what the page is.
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    auto* title = new QLabel(header);
    auto* action = new GenericActionButton(QString(), header);
    headerLayout->addWidget(title);
    headerLayout->addWidget(action);
    header->hide();
    setHeaderView(header);
    setTitleLabel(title);
    setActionButton(action);

    // The columns' texts (what the table model reads) and the cells each column shows.
    auto& columns = m_dataSource->columnRegistry();
    // These registrations supply the texts of the columns; the ones on m_cells below supply the
    // widgets. Both use the same identifiers, and both are complete before the model and the table
    // are made.
    columns.registerMarginColumn("leftMarginColumn");
    columns.registerColumn("pathColumn", [](const ConnectedFoldersEntry& entry, const IndexPath&) {
        return CellContents{CloudPath::lastComponent(entry.connectedFolder().localPath()), std::nullopt, "FileCell-Name"};
    });
    columns.registerColumn("sizeColumn", [](const ConnectedFoldersEntry& entry, const IndexPath&) {
        return CellContents{SizeCellContents::size(entry.size()).text(), std::nullopt, "SizeCell-Label"};
    });
    columns.registerMarginColumn("rightMarginColumn");
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    auto tooltip = [weakSelf](QWidget& cell, const IndexPath& indexPath) {
        if (auto entry = weakSelf ? rowItem(weakSelf->m_entries, indexPath.flatRow) : std::nullopt)
            cell.setToolTip(QString::fromStdString(weakSelf->m_viewModel->tooltip(*entry)));
    };
    auto fileCell = CellDescriptor<FileCellViewModel>::make<FileCell>(
        [](FileCell& cell, const FileCellViewModel&, const IndexPath&) {
            ThemeStyles::applyFileCellStyle(ThemeProvider::shared()->currentTheme(), cell, true);
        },
        [weakSelf, tooltip](FileCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            tooltip(cell, indexPath);
            // The row is fixed when the cell is set up, which works because cells are placed again
            // after each reset of the table. With the cell as context, the connection ends when
            // the cell is deleted.
            QObject::connect(cell.pathButton(), &QAbstractButton::clicked, &cell, [weakSelf, row = indexPath.flatRow] {
                if (weakSelf)
                    weakSelf->perform(ConnectedFolderMenuItem::Action::openLocalFolder, row);
            });
        });
    auto sizeCell = CellDescriptor<SizeCellContents>::make<ConnectedFolderSizeCell>(
        [](ConnectedFolderSizeCell& cell, const SizeCellContents&, const IndexPath&) {
            ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("connectedFolderSizeCellStyle"), cell);
        },
        [weakSelf, tooltip](ConnectedFolderSizeCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            tooltip(cell, indexPath);
            auto* more = cell.moreButton();
            QObject::connect(more, &QAbstractButton::clicked, &cell, [weakSelf, more, row = indexPath.flatRow] {
                // popup() returns at once, so the menu has to outlive this handler; contextMenu()
                // keeps it in m_menu for that. The point (0, 0) puts the menu at the button's top
                // left corner.
                if (auto* menu = weakSelf ? weakSelf->contextMenu(row) : nullptr)
                    menu->popup(more->mapToGlobal(QPoint(0, 0)));
            });
        });
    m_cells.registerMargin("leftMarginColumn");
    m_cells.registerMargin("rightMarginColumn");
    m_cells.registerColumn<FileCellViewModel>("pathColumn", fileCell, [](const ConnectedFoldersEntry& entry, const IndexPath&) {
        const auto& localPath = entry.connectedFolder().localPath();
        // The cell shows the path in two parts: a folder at /data/Photos gets Photos as its name
        // and the rest as its parent.
        return FileCellViewModel{CloudPath::parent(localPath), CloudPath::lastComponent(localPath),
                                 Thumbnail::mimeIcon("", MimeType::kFolder), std::nullopt};
    });
    m_cells.registerColumn<SizeCellContents>("sizeColumn", sizeCell, [](const ConnectedFoldersEntry& entry, const IndexPath&) {
        return SizeCellContents::size(entry.size());
    });

    m_model = new TitledColumnsDataSourceModel<ConnectedFoldersEntry>(m_dataSource, kRowHeight,
                                                        {{"pathColumn", &OfflineFoldersStrings::folderColumn},
                                                         {"sizeColumn", &OfflineFoldersStrings::sizeColumn}},
                                                        this);
    auto* table = installTableView(kOwner, m_model, [this] { placeCells(); });
    setThemeProvider(ThemeProvider::shared());

    auto* placeholderImage = new QLabel(m_placeholder);
    placeholderImage->setPixmap(QIcon(QStringLiteral(":/images/mime_folder.svg")).pixmap(64, 64));
    auto* placeholderLabel = new QLabel(QString::fromStdString(AdvancedStrings::noConnectedFolders()), m_placeholder);
    AccessibilityIdentifier::set(*placeholderLabel, "FoldersEmptyView-Message");
    ThemeStyles::setOutlet(*placeholderLabel, "noFoldersLabel");
    ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("foldersEmptyViewStyle"), *m_placeholder);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(placeholderImage, 0, Qt::AlignHCenter);
    placeholderLayout->addWidget(placeholderLabel, 0, Qt::AlignHCenter);
    placeholderLayout->addStretch();

    QObject::connect(m_connectButton, &QPushButton::clicked, this, [this] { startConnecting(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connectButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->addWidget(header);
    layout->addWidget(m_banner);
    // The table and the placeholder have the same stretch, and reloadTable() shows just one of
    // them, so whichever is visible fills the space above the button.
    layout->addWidget(table, 1);
    layout->addWidget(m_placeholder, 1);
    layout->addLayout(buttons);

    m_refreshToken = m_provider->refreshNotifier()->registerBlock([weakSelf] {
        // Reloading touches widgets, so it is moved to the main queue whatever queue the
        // notification came on. The page may be gone by the time the block runs, hence the check
        // inside it.
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->reload();
        });
    });
    // With m_entries still empty this puts the placeholder up, so the page has a defined look
    // until the first load answers.
    reloadTable();
    reload();
}

ConnectedFoldersViewController::~ConnectedFoldersViewController()
{
    // The table is a child widget and is deleted only by the base class destructors, after this
    // class's members are gone. The links from the table and its model back to the page are
    // therefore cut here first, or a late event could reach destroyed members.
    tableView().setContextMenuDelegate(nullptr);
    tableView().setReloadHook(nullptr);
    // The cast gives null if the table has some other delegate, and then there is nothing to
    // detach.
    if (auto* delegate = dynamic_cast<TableRowStyleDelegate*>(tableView().itemDelegate()))
        delegate->detach();
    disconnect(m_model, nullptr, this, nullptr);
}

std::string ConnectedFoldersViewController::tabTitle() { return AdvancedStrings::connectedFolders(); }

void ConnectedFoldersViewController::viewDidLoad()
{
    GenericViewController::viewDidLoad();
    setDisplaysHeader(false);
}

void ConnectedFoldersViewController::viewWillAppear()
{
    GenericViewController::viewWillAppear();
    m_viewModel->refresh();
    // Does not wait for refresh(), which takes no completion; a later notification from the
    // provider reloads the page again.
    reload();
}

void ConnectedFoldersViewController::configureTableView()
{
    GenericViewController::configureTableView();
    auto& table = tableView();
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setFocusPolicy(Qt::NoFocus);
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    // The delegate asks for the highlighted row instead of storing it, so changing the highlight
    // takes only a new value in the view model and a repaint. With no row highlighted the empty
    // optional equals no row number.
    table.setItemDelegate(new TableRowStyleDelegate(
        [weakSelf](int row) { return weakSelf && weakSelf->m_viewModel->highlighted() == row; }, &table));
    auto* header = headerCell();
    // Otherwise the right margin, being last, would take up spare width that is meant for the path
    // column.
    header->setStretchLastSection(false);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        table.setColumnWidth(column, kColumns[column].width);
        // Wrapped in a string_view to compare the characters; comparing the bare pointers would
        // test addresses.
        const bool path = std::string_view(kColumns[column].identifier) == "pathColumn";
        header->setSectionResizeMode(column, path ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->aligned(column, std::string_view(kColumns[column].identifier) == "sizeColumn" ? Qt::AlignRight : Qt::AlignLeft);
    }
    table.setContextMenuDelegate(this);
    setEnableHighlighting(true);
    placeCells();
}

void ConnectedFoldersViewController::applyTheme(const Theme& theme)
{
    // The column titles; the cells keep the styles they were made with (a reload would make them anew).
    if (auto* header = headerCell())
        ThemeStyles::apply(theme.headerCellStyle(), *header);
}

void ConnectedFoldersViewController::placeCells()
{
    // The table's reload hook can call this before the view is loaded; configureTableView() calls
    // it again for rows that arrived earlier.
    if (!isViewLoaded())
        return;
    auto& table = tableView();
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row)
        table.setRowHeight(row, static_cast<int>(m_dataSource->heightOfRow(row, kRowHeight)));
    // Listed in table order, the first identifier being column 0.
    m_cells.place(table, *m_dataSource, {"leftMarginColumn", "pathColumn", "sizeColumn", "rightMarginColumn"});
}

void ConnectedFoldersViewController::reload()
{
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    m_dataSource->reload([weakSelf](std::optional<Error>) {
        if (!weakSelf)
            return;
        auto& source = *weakSelf->m_dataSource;
        // A source without sections gives an empty list, and items(0) is not asked for. The
        // callback's error is not consulted: the page shows what the source holds after the load.
        weakSelf->m_entries = source.numberOfSections() > 0 ? source.items(0) : std::vector<ConnectedFoldersEntry>();
        weakSelf->reloadTable();
    });
}

void ConnectedFoldersViewController::reloadTable()
{
    // The replaced entries reset the table, which placed their cells already.
    const bool listed = !m_entries.empty();
    // Rows and placeholder are switched from the same flag, so they are never shown together.
    tableView().setVisible(listed);
    // The column titles show with the rows (a header made while its table was hidden stays hidden).
    if (auto* header = headerCell())
        header->setVisible(listed);
    m_placeholder->setVisible(!listed);
}

// The view model is updated before any repaint, because the delegate reads the highlight from it
// while painting. Moving from row 2 to row 5 stores 5, then repaints 2, now plain, and 5, now
// highlighted. Staying on the same row repaints nothing.
void ConnectedFoldersViewController::highlightRow(const IndexPath& indexPath)
{
    auto previous = m_viewModel->highlighted();
    if (previous == indexPath.flatRow)
        return;
    m_viewModel->setHighlighted(indexPath.flatRow);
    if (previous)
        repaintRow(*previous);
    repaintRow(indexPath.flatRow);
}

void ConnectedFoldersViewController::removeHighlight()
{
    // Kept before clearing, since afterwards the view model no longer knows which row to repaint.
    auto previous = m_viewModel->highlighted();
    if (!previous)
        return;
    m_viewModel->setHighlighted(std::nullopt);
    repaintRow(*previous);
}


void ConnectedFoldersViewController::didClickCell(const IndexPath& indexPath, int column)
{
    if (column != 0)  // the left margin takes no clicks
        perform(ConnectedFolderMenuItem::Action::openLocalFolder, indexPath.flatRow);
}

// The caller owns this menu, unlike the one from contextMenu(), which the page keeps.
std::unique_ptr<QMenu> ConnectedFoldersViewController::menuForRow(GenericTableView&, const IndexPath& indexPath)
{
    return makeMenu(indexPath.flatRow);
}

QMenu* ConnectedFoldersViewController::contextMenu(int row)
{
    auto menu = makeMenu(row);
    if (!menu)
        return nullptr;
    // Deferred deletion, because the old menu may still be handling the event that led here. A row
    // without an entry has returned above and leaves the old menu in place.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu.release();
    return m_menu;
}

std::unique_ptr<QMenu> ConnectedFoldersViewController::makeMenu(int row)
{
    if (!rowItem(m_entries, row))
        return nullptr;
    // The page is the parent as well, so a menu released from its unique_ptr is still deleted with
    // the page.
    auto menu = std::make_unique<QMenu>(this);
    AccessibilityIdentifier::set(*menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    for (const auto& item : m_viewModel->menu()) {
        if (item.action == ConnectedFolderMenuItem::Action::separator) {
            menu->addSeparator();
            continue;
        }
        auto* action = menu->addAction(QString::fromStdString(item.title));
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        // Indexed by the action's enum value, so the order must follow that enum and a new action
        // needs a name here. Separators never get this far, as the loop has already continued.
        static const char* const names[] = {"Menu-OpenLocalFolder", "Menu-OpenCloudFolder", "", "Menu-Disconnect"};
        action->setObjectName(QString::fromStdString(AccessibilityIdentifier::make(kOwner, names[static_cast<int>(item.action)])));
        // Captures the action by value, since item refers to a list that ends with the loop. The
        // row is checked again in perform(), so choosing an item after its row has gone does
        // nothing.
        QObject::connect(action, &QAction::triggered, this, [this, row, what = item.action] { perform(what, row); });
    }
    return menu;
}

void ConnectedFoldersViewController::perform(ConnectedFolderMenuItem::Action action, int row)
{
    // Holds its own copy of the entry, so a reload set off by the action cannot take it away
    // during the call.
    auto entry = rowItem(m_entries, row);
    if (!entry)
        return;
    switch (action) {
    case ConnectedFolderMenuItem::Action::openLocalFolder: m_viewModel->openLocalFolder(*entry); break;
    case ConnectedFolderMenuItem::Action::openCloudFolder: m_viewModel->openCloudFolder(*entry); break;
    case ConnectedFolderMenuItem::Action::disconnect: m_viewModel->disconnect(*entry); break;
    case ConnectedFolderMenuItem::Action::separator: break;
    }
}

QFileDialog* ConnectedFoldersViewController::localFolderDialog() const { return qobject_cast<QFileDialog*>(m_localDialog); }

void ConnectedFoldersViewController::startConnecting()
{
    // One connection at a time: while either step's dialog is open, another click does nothing.
    if (m_localDialog || (m_picker && m_picker->isShown()))
        return;
    auto* dialog = new QFileDialog(this, QString::fromStdString(AdvancedStrings::chooseLocalFolder()), QDir::homePath());
    AccessibilityIdentifier::set(*dialog, AccessibilityIdentifier::make(kOwner, "LocalFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set ahead of the file mode, as Qt wants this option chosen before the dialog's other
    // properties.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [weakSelf](const QString& folder) {
        // After this dialog has gone: the picker opens over the page, not over it.
        DispatchQueue::main()->async([weakSelf, folder = folder.toStdString()] {
            if (weakSelf)
                weakSelf->pickCloudFolder(folder);
        });
    });
    QObject::connect(dialog, &QObject::destroyed, this, [this] { m_localDialog = nullptr; });
    m_localDialog = dialog;
    // Returns at once; the choice arrives through fileSelected, which a cancelled dialog does not
    // emit, so cancelling ends the flow.
    dialog->open();
}

void ConnectedFoldersViewController::pickCloudFolder(const std::string& localPath)
{
    if (!m_picker)
        return;
    // Both texts must be set before show(), which reads them while it builds the dialog.
    m_picker->setMessage(OfflineFoldersStrings::pickFolderWithPath(localPath));
    m_picker->setPrompt(AdvancedStrings::connectAction());
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    // Held by the completion directly, so the connection can be started without going through the
    // page.
    auto model = m_viewModel;
    m_picker->show(this, [weakSelf, model, localPath](std::shared_ptr<const Drive> drive, std::string folderInVolume) {
        if (!drive)
            return;
        model->connectFolder(localPath, *drive, folderInVolume, [weakSelf, localPath](const Status& result) {
            // Back to the main queue before the page is touched. A failure is logged even if the
            // page has closed meanwhile; an open page reloads after success and failure alike.
            DispatchQueue::main()->async([weakSelf, result, localPath] {
                if (!result)
                    Logger::sharedLogger()->error("Folder could not be connected", {{"localPath", localPath}, {"error", result.error().message}});
                if (weakSelf)
                    weakSelf->reload();
            });
        });
    });
}
