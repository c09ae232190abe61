/*
 * Builds a titled table screen over a data source and sends the row actions on to a view model.
 * The constructor wires the parts in order: flow callbacks, title bar, column texts, cell
 * factories, then the table model and the table. A reload fills the data source, the table's reset
 * makes placeCells() build the cells anew, and dataSourceDidLoad() informs the view model and sets
 * the action button. Cells keep just a row number, which entryAt() turns into an entry when a
 * click or hover comes.
 */
#include "Components/Strings/GenericStrings.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/DataSource/FileCellViewModel.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Components/UIKit/Thumbnails/OVThumbnailsProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/GenericHeaderTableCell.h"
#include "UI/Kit/Tables/TableRowStyleDelegate.h"
#include "UI/Kit/TextFields/FontSizeCalculator.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/SkippedFiles/ReasonCell.h"
#include "UI/SkippedFiles/SkippedHeaderCell.h"
#include "UI/TestHarness/LayoutCheck.h"

namespace {

// Where a skipped file lies, as its row's second line shows it: the drive's name, then the folder within
// it ("Demo/Documents"); a folder path given from the drive's root ("/Documents") adds no second slash.
std::string folderText(const SkippedFilesEntry& entry)
{
    auto parent = CloudPath::parent(entry.path);
    while (parent.starts_with('/'))
        parent.erase(0, 1);
    // An entry directly in the root shows the drive name alone: a parent of "/" is stripped to an
    // empty string, and for the drive "Demo" the result is "Demo", with no slash at its end.
    return parent.empty() ? entry.driveName : entry.driveName + "/" + parent;
}

// The columns in table order, with their widths in points; the reason column takes what the others
// leave.
struct ColumnSetup {
    const char* identifier;
    int width;
};
// The identifiers must match those registered in the constructor; configureTableView() skips a
// name it can't find. The fixed columns take 10 + 240 + 0 = 250, so in a table 600 wide the reason
// column stretches to 350 and its own 167 doesn't count.
constexpr ColumnSetup kColumns[] = {{"leftMarginColumn", 10}, {"pathColumn", 240}, {"reasonColumn", 167}, {"rightMarginColumn", 0}};

// These names become the object names of the menu's actions. The switch has no default, so a
// compiler that checks enum switches can point out a new action that isn't handled here; ignore
// leaves the switch and takes the last return, which also gives the function a value on every
// path.
const char* menuItemName(SkippedFilesViewModel::MenuAction action)
{
    switch (action) {
    case SkippedFilesViewModel::MenuAction::openFile:
        return "SkippedFilesView-Menu-OpenFile";
    case SkippedFilesViewModel::MenuAction::openFolder:
        return "SkippedFilesView-Menu-OpenFolder";
    case SkippedFilesViewModel::MenuAction::viewReason:
        return "SkippedFilesView-Menu-ViewReason";
    case SkippedFilesViewModel::MenuAction::ignore:
        break;
    }
    return "SkippedFilesView-Menu-Ignore";
}

}  // namespace

SkippedFilesViewController::SkippedFilesViewController(std::shared_ptr<Provider<SkippedFilesEntry>> provider,
                                                       SkippedFilesViewModel::Collaborators collaborators,
                                                       SkippedFilesViewModel::Flow flow, QWidget* parent)
    : GenericViewController(parent),
      m_dataSource(std::make_shared<GenericDataSource<SkippedFilesEntry>>(std::move(provider), ResultsPage{10, 0})),
      m_closeButton(new QToolButton)
{
    // A QPointer turns null when the screen is destroyed, so a callback that is still held
    // elsewhere finds that out and does nothing.
    QPointer<SkippedFilesViewController> weakSelf(this);
    // This and the dismissal below replace whatever the caller put in these two fields. Both must
    // be set before the flow is moved into the view model.
    flow.showConfirmation = [weakSelf](const SkippedFilesViewModel::Confirmation& confirmation,
                                       std::function<void(SkippedFilesViewModel::ConfirmationOutcome)> action) {
        if (weakSelf)
            weakSelf->showConfirmation(confirmation, std::move(action));
    };
    flow.dismiss = [weakSelf] {
        if (weakSelf)
            weakSelf->dismissSkippedFiles();
    };
    m_viewModel = SkippedFilesViewModel::create(std::move(collaborators), std::move(flow));

    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "View"));
    setAutoFillBackground(true);
    setStyleSheet("SkippedFilesViewController { background: #ffffff; }");
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The title bar: the close button, the title and "Retry All".
    auto* header = new QWidget(this);
    header->setObjectName("SkippedFilesView-Header");
    header->setFixedHeight(kHeaderHeight);
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet("#SkippedFilesView-Header { background: #ffffff; }");
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 16, 0);
    m_closeButton->setParent(header);
    m_closeButton->setIcon(QIcon(":/images/cross_button_ic.svg"));
    m_closeButton->setIconSize(QSize(14, 14));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet("QToolButton { border: none; padding: 4px; background: transparent; }");
    connect(m_closeButton, &QToolButton::clicked, this, [this] { dismissSkippedFiles(); });
    auto* title = new QLabel(header);
    title->setTextFormat(Qt::PlainText);
    auto* button = new GenericActionButton(QString(), header);
    // There is nothing to act on before the first load; dataSourceDidLoad() enables the button
    // once entries are listed.
    button->setEnabled(false);
    headerLayout->addWidget(m_closeButton);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(button);
    layout->addWidget(header);
    // The base class gets these widgets here; setTexts() and applyTheme() reach the title and the
    // button through it, so this must come before either of them runs.
    setHeaderView(header);
    setTitleLabel(title);
    setActionButton(button);

    // The columns' texts (what the table model reads): a margin, the file, the reason with its time, a
    // margin; section headers.
    auto& columns = m_dataSource->columnRegistry();
    columns.registerMarginColumn("leftMarginColumn");
    columns.registerColumn("pathColumn", [](const SkippedFilesEntry& entry, const IndexPath&) {
        std::string text = entry.name() + "\n" + folderText(entry);
        return CellContents{text, entry.path, "FileCell-Name"};
    });
    columns.registerColumn("reasonColumn", [](const SkippedFilesEntry& entry, const IndexPath&) {
        // The clock is read once for both strings, so the short time and the full date are worked
        // out from the same moment.
        auto now = std::chrono::system_clock::now();
        std::string text = SkippedFilesStrings::reasonText(entry.reason) + "\n" + TimestampFormatter::string(entry.timestamp, now);
        return CellContents{text, TimestampTooltipFormatter::string(entry.timestamp, now), "ReasonCell-Reason"};
    });
    columns.registerMarginColumn("rightMarginColumn");
    columns.registerSectionHeader([](int section, const std::vector<SkippedFilesEntry>&) {
        return CellContents{SkippedFilesViewModel::headerTitle(section), std::nullopt, "SkippedHeaderCell-Title"};
    });
    // The data source holds this function itself; a shared pointer captured in it would be a cycle
    // that keeps the source alive for good.
    std::weak_ptr<GenericDataSource<SkippedFilesEntry>> weakSource = m_dataSource;
    m_dataSource->setHeightSpecifier([weakSource](int section, const std::vector<SkippedFilesEntry>& entries) {
        auto source = weakSource.lock();
        // Section 0 is looked at whichever section is being measured, because a header's height
        // may depend on whether the first section has entries. With no sections, or with the
        // source already gone, the answer is false.
        bool newHasEntries = source && source->numberOfSections() > 0 && !source->items(0).empty();
        return SkippedFilesViewModel::headerHeight(section, entries, newHasEntries);
    });

    // The cells each column shows, made through their descriptors; their buttons find their entry by the
    // row they were made for (every reset makes the cells anew).
    auto fileCell = CellDescriptor<FileCellViewModel>::make<FileCell>(
        [](FileCell& cell, const FileCellViewModel&, const IndexPath&) {
            ThemeStyles::applyFileCellStyle(ThemeProvider::shared()->currentTheme(), cell, true);
            // A long name or folder is shortened in the middle; its tooltip holds it whole.
            cell.nameButton()->setProperty(LayoutCheck::kElidesProperty, true);
            cell.pathButton()->setProperty(LayoutCheck::kElidesProperty, true);
        },
        [weakSelf](FileCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            QObject::connect(cell.pathButton(), &QAbstractButton::clicked, &cell, [weakSelf, row = indexPath.flatRow] {
                // entryAt() gives a copy, so the entry stays valid even if the call leads to a
                // reload that replaces the list.
                if (auto entry = weakSelf ? weakSelf->entryAt(row) : std::nullopt)
                    weakSelf->m_viewModel->showInFinder(*entry);
            });
        });
    auto reasonCell = CellDescriptor<ReasonCellViewModel>::make<ReasonCell>(
        [](ReasonCell& cell, const ReasonCellViewModel&, const IndexPath&) {
            const auto& theme = ThemeProvider::shared()->currentTheme();
            ThemeStyles::apply(*theme.compoundStyle("reasonCellStyle"), cell);
            cell.reasonButton()->setTitleAlignment(Qt::AlignLeft);
            cell.reasonButton()->setTitleElideMode(Qt::ElideRight);
            FontSizeCalculator::shrinkFontToFit(*cell.timestampTextField(), static_cast<int>(10 * ThemeStyles::kQtPointsPerStylePoint));
        },
        [weakSelf](ReasonCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            const int row = indexPath.flatRow;
            // With the cell as the connection's context, the connection ends when the cell is
            // deleted; old cells leave no handlers behind after a reset.
            QObject::connect(cell.reasonButton(), &QAbstractButton::clicked, &cell, [weakSelf, row] {
                if (auto entry = weakSelf ? weakSelf->entryAt(row) : std::nullopt)
                    weakSelf->m_viewModel->openHelpArticle(entry->reason);
            });
            // The reason tooltip goes by row number too, so its text comes from the list as it is
            // at the moment of the hover.
            cell.onReasonHovered = [weakSelf, row](QPoint global) {
                if (weakSelf)
                    weakSelf->showReasonTooltip(row, global);
            };
            cell.onReasonLeft = [weakSelf] {
                if (weakSelf)
                    weakSelf->hideTooltip();
            };
            QObject::connect(cell.moreButton(), &QAbstractButton::clicked, &cell, [weakSelf, row] {
                if (weakSelf)
                    weakSelf->moreButtonClicked(row);
            });
        });
    // Header cells are styled once, when made (the registry restyles item rows only).
    auto headerCellDescriptor = CellDescriptor<SectionHeaderModel<SkippedFilesEntry>>::make<SkippedHeaderCell>(
        nullptr, [](SkippedHeaderCell& cell, const IndexPath&) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("skippedFilesHeaderCellStyle"), cell);
        });
    m_cells.registerMargin("leftMarginColumn");
    m_cells.registerMargin("rightMarginColumn");
    m_cells.registerColumn<FileCellViewModel>("pathColumn", fileCell, [weakSelf](const SkippedFilesEntry& entry, const IndexPath&) {
        // The view model takes the folder line first and the name second, the reverse of the order
        // in the column's text above.
        return FileCellViewModel{folderText(entry), entry.name(),
                                 weakSelf ? weakSelf->thumbnail(entry) : nullptr, std::nullopt};
    });
    m_cells.registerColumn<ReasonCellViewModel>("reasonColumn", reasonCell, [](const SkippedFilesEntry& entry, const IndexPath&) {
        auto now = std::chrono::system_clock::now();
        return ReasonCellViewModel{SkippedFilesStrings::reasonText(entry.reason), TimestampFormatter::string(entry.timestamp, now),
                                   TimestampTooltipFormatter::string(entry.timestamp, now)};
    });
    m_cells.registerSection(headerCellDescriptor);

    // The model is a child of the screen, so QObject deletes it only after the screen's own
    // members are gone. The destructor has to allow for that.
    m_model = new TitledColumnsDataSourceModel<SkippedFilesEntry>(m_dataSource, kFileRowHeight,
                                                        {{"pathColumn", &SkippedFilesStrings::columnFile},
                                                         {"reasonColumn", &SkippedFilesStrings::columnReason}},
                                                        this);
    // The hook holds a plain this, unlike the closures above, which is why the destructor must
    // take it out again.
    auto* table = installTableView(kOwner, m_model, [this] { placeCells(); });
    layout->addWidget(table, 1);
    setThemeProvider(ThemeProvider::shared());
    // The texts and names are there before the screen first shows (the load sets them again).
    setTexts();
    setAccessibilityIdentifiers();
}

// After this body the members are destroyed first, and only then do the base classes delete the
// table and the model. Whatever could call back into this class in between is cut here: the
// table's menu delegate, its reload hook, the row delegate's closure and the model's signals.
SkippedFilesViewController::~SkippedFilesViewController()
{
    tableView().setContextMenuDelegate(nullptr);
    tableView().setReloadHook(nullptr);
    if (auto* delegate = dynamic_cast<TableRowStyleDelegate*>(tableView().itemDelegate()))
        delegate->detach();
    disconnect(m_model, nullptr, this, nullptr);
}

void SkippedFilesViewController::setAccessibilityIdentifiers()
{
    GenericViewController::setAccessibilityIdentifiers();
    AccessibilityIdentifier::set(*m_closeButton, "SkippedFilesView-CloseButton");
}

void SkippedFilesViewController::setTexts()
{
    titleLabel()->setText(QString::fromStdString(SkippedFilesStrings::title()));
    actionButton().setText(QString::fromStdString(SkippedFilesStrings::retryAll()));
}

// The place of a name in the result is its column number in the table, and several methods rely on
// that. With the constructor's registrations "reasonColumn" is found at index 2. The registry's
// order is thus the one that decides, not the order of kColumns.
std::vector<std::string> SkippedFilesViewController::columnIdentifiers() const
{
    std::vector<std::string> identifiers;
    const auto& registry = m_dataSource->columnRegistry();
    for (int column = 0; column < registry.columnCount(); ++column)
        identifiers.push_back(registry.columnIdentifier(column));
    return identifiers;
}

// The base setup runs first, so the settings made here have the last word.
void SkippedFilesViewController::configureTableView()
{
    GenericViewController::configureTableView();
    auto& table = tableView();
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setFrameShape(QFrame::NoFrame);
    table.setFocusPolicy(Qt::NoFocus);
    QPointer<SkippedFilesViewController> weakSelf(this);
    // Under the cells each row gets its row style: the highlighted one for the row under the pointer (never
    // a section's header), the regular one otherwise.
    table.setItemDelegate(new TableRowStyleDelegate(
        [weakSelf, &table](int row) {
            // The delegate asks this as it paints, so changing m_highlighted needs only a repaint
            // of the rows concerned. The header role is checked as well because the stored row
            // number may belong to a section header after the list has changed.
            return weakSelf && weakSelf->m_highlighted && weakSelf->m_highlighted->flatRow == row &&
                   !table.model()->index(row, 0).data(GenericDataSourceModel<SkippedFilesEntry>::kHeaderRole).toBool();
        },
        &table));
    auto* header = headerCell();
    // The last column is the right margin of width 0. If it stretched, it would take room that
    // belongs to the reason column.
    header->setStretchLastSection(false);
    const auto identifiers = columnIdentifiers();
    for (const auto& setup : kColumns) {
        auto found = std::find(identifiers.begin(), identifiers.end(), setup.identifier);
        if (found == identifiers.end())
            continue;
        const int column = static_cast<int>(found - identifiers.begin());
        table.setColumnWidth(column, setup.width);
        header->setSectionResizeMode(column, std::string_view(setup.identifier) == "reasonColumn" ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->aligned(column, Qt::AlignLeft);
    }
    table.setContextMenuDelegate(this);
    setEnableHighlighting(true);
    // The rows' heights and cells are set here for entries that the table may already hold; later
    // resets do it through the reload hook.
    placeCells();
}

// Restyles what exists and makes no cell. Only item rows are visited, since section headers get
// their style when they are made.
void SkippedFilesViewController::applyTheme(const Theme& theme)
{
    if (auto* header = headerCell())
        ThemeStyles::apply(theme.headerCellStyle(), *header);
    ThemeStyles::apply(theme.actionButtonStyle(), actionButton());
    ThemeStyles::apply(theme.headerTitleStyle(), *titleLabel());
    ThemeStyles::applyTint(*theme.fillStyle("closeButtonStyle"), *m_closeButton);
    const auto identifiers = columnIdentifiers();
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row)
        if (auto path = m_dataSource->indexPathForRow(row); path && path->kind == IndexPath::Kind::item)
            m_cells.style(tableView(), *path, m_dataSource->item(*path), identifiers);
}

// Runs after each reset, when row numbers may stand for other entries than before. Heights and
// spans are set for all rows before the cells are placed into them.
void SkippedFilesViewController::placeCells()
{
    if (!isViewLoaded())
        return;
    auto& table = tableView();
    // A span left from the previous list would cover the columns of a row that was a header then
    // and is an entry now.
    table.clearSpans();
    const int columnCount = m_model->columnCount();
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row) {
        table.setRowHeight(row, static_cast<int>(m_dataSource->heightOfRow(row, kFileRowHeight)));
        if (auto path = m_dataSource->indexPathForRow(row); path && path->kind == IndexPath::Kind::header)
            table.setSpan(row, 0, 1, columnCount);
    }
    m_cells.place(table, *m_dataSource, columnIdentifiers());
}

std::shared_ptr<Thumbnail> SkippedFilesViewController::thumbnail(const SkippedFilesEntry& entry)
{
    // A path that ends in a slash is a folder: "/Photos/" gets the folder kind, while
    // "/Photos/a.jpg" gets its kind from the path. The empty check must come first, because back()
    // on an empty string is undefined.
    const bool folder = !entry.path.empty() && entry.path.back() == '/';
    const int kind = folder ? MimeType::kFolder : MimeType::kindOfPath(entry.path);
    if (!m_thumbnailProvider)
        return Thumbnail::mimeIcon(folder ? std::string() : MimeType::fileExtension(entry.path), kind);
    // Skips carry no entry id: the picture comes from the local copy only.
    auto drive = Drive::make(entry.driveName, entry.driveId, "", "", "", "", "", "", "", std::nullopt);
    return m_thumbnailProvider->thumbnail(entry.path, std::nullopt, drive, entry.origin, kind);
}

// Only stores the provider. Cells that are already made keep their pictures until a reset builds
// new ones.
void SkippedFilesViewController::setThumbnailProvider(std::shared_ptr<OVThumbnailsProvider> provider)
{
    m_thumbnailProvider = std::move(provider);
}

// The gate for all row actions: a section header or a row without an index path gives none, and
// the callers then do nothing. The row is looked up in the current list, so a number remembered
// from before a reset may name another entry.
std::optional<SkippedFilesEntry> SkippedFilesViewController::entryAt(int row) const
{
    auto path = m_dataSource->indexPathForRow(row);
    if (!path || path->kind != IndexPath::Kind::item)
        return std::nullopt;
    return m_dataSource->item(*path);
}

void SkippedFilesViewController::showReasonTooltip(int row, QPoint global)
{
    auto entry = entryAt(row);
    if (!entry || !window())
        return;
    // The flow gets the point relative to the window, not to the screen. For a window whose
    // content starts at global (100, 50), a pointer at (340, 210) becomes (240, 160).
    const QPoint point = window()->mapFromGlobal(global);
    m_viewModel->showReasonTooltip(*entry, {point.x(), point.y()});
}

void SkippedFilesViewController::hideTooltip() { m_viewModel->hideTooltip(); }

// Keeps at most one row highlighted. Moving onto a section header clears the highlight, and a
// repeated call for the same row returns before any repaint.
void SkippedFilesViewController::highlightRow(const IndexPath& indexPath)
{
    if (indexPath.kind != IndexPath::Kind::item) {
        removeHighlight();
        return;
    }
    if (m_highlighted == indexPath)
        return;
    std::optional<int> previous = m_highlighted ? std::optional<int>(m_highlighted->flatRow) : std::nullopt;
    // The new value must be stored before the repaints, because painting reads it. Going from row
    // 2 to row 5, row 2 is then drawn in the regular style and row 5 in the highlighted one.
    m_highlighted = indexPath;
    if (previous)
        repaintRow(*previous);
    repaintRow(indexPath.flatRow);
}

void SkippedFilesViewController::removeHighlight()
{
    if (!m_highlighted)
        return;
    // The row number is copied out first, since reset() destroys the value that holds it.
    const int row = m_highlighted->flatRow;
    m_highlighted.reset();
    repaintRow(row);
}


// The new menu is made before the old one is closed, so a call for a row without an entry leaves
// an open menu as it is.
void SkippedFilesViewController::popUpContextMenu(int row, const QPoint& globalPosition)
{
    auto menu = contextMenu(row);
    if (!menu)
        return;
    if (m_shownMenu)
        m_shownMenu->close();
    // Ownership passes from the unique_ptr to Qt: the menu deletes itself on closing, or goes with
    // the screen, its parent. m_shownMenu turns null by itself in both cases.
    auto* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    m_shownMenu = shown;
    // popup() returns at once, unlike exec(), so the choice arrives later through the actions'
    // triggered signals.
    shown->popup(globalPosition);
}

void SkippedFilesViewController::moreButtonClicked(int row)
{
    const auto identifiers = columnIdentifiers();
    auto reason = std::find(identifiers.begin(), identifiers.end(), "reasonColumn");
    if (reason == identifiers.end())
        return;
    // The cast gives null where the row has no reason cell in this column, and then no menu opens.
    auto* cell = dynamic_cast<ReasonCell*>(tableView().viewAt(static_cast<int>(reason - identifiers.begin()), row));
    if (!cell)
        return;
    auto* button = cell->moreButton();
    popUpContextMenu(row, button->mapToGlobal(button->rect().bottomLeft()));
}

// Returns copies, indexed by section number, so a caller can go on using them while a reload
// replaces the source's lists.
std::vector<std::vector<SkippedFilesEntry>> SkippedFilesViewController::sections() const
{
    std::vector<std::vector<SkippedFilesEntry>> all;
    for (int section = 0; section < m_dataSource->numberOfSections(); ++section)
        all.push_back(m_dataSource->items(section));
    return all;
}

void SkippedFilesViewController::reload()
{
    QPointer<SkippedFilesViewController> weakSelf(this);
    // The error isn't looked at: a failed load goes the same way as a good one, and whatever
    // entries the source then holds decide the state of the screen.
    m_dataSource->reload([weakSelf](std::optional<Error>) {
        if (weakSelf)
            weakSelf->dataSourceDidLoad();
    });
}

void SkippedFilesViewController::dataSourceDidLoad()
{
    ++m_loadCount;
    auto loaded = sections();
    m_viewModel->didLoad(loaded);
    // How many files the user was shown, and when (no paths).
    Logger::sharedLogger()->info("Skipped files screen", {{"entries", SkippedFilesViewModel::allEntries(loaded).size()}});
    // The replaced entries reset the table, which placed the new cells already.
    actionButton().setEnabled(!SkippedFilesViewModel::allEntries(loaded).empty());
}

// Each appearance loads the list afresh and registers for announcements. A provider without a
// notifier is fine: the list is then loaded on appearing and by direct calls to reload().
void SkippedFilesViewController::viewWillAppear()
{
    GenericViewController::viewWillAppear();
    reload();
    QPointer<SkippedFilesViewController> weakSelf(this);
    if (auto& notifier = m_dataSource->provider()->refreshNotifier())
        m_refreshToken = notifier->registerBlock([weakSelf] {
            // The provider may announce from any queue.
            DispatchQueue::main()->async([weakSelf] {
                // Checked on the main queue and not at the time of the announcement, because the
                // screen may be hidden or deleted before this block gets its turn.
                if (weakSelf && weakSelf->isVisible())
                    weakSelf->reload();
            });
        });
}

void SkippedFilesViewController::viewWillDisappear()
{
    // No call into the flow here: the screen also disappears while its container is being taken down.
    GenericViewController::viewWillDisappear();
    // Dropping the token ends the registration made in viewWillAppear(). After that the view model
    // gets the entries that are listed at this moment.
    m_refreshToken.reset();
    m_viewModel->willDisappear(sections());
}

void SkippedFilesViewController::dismissSkippedFiles()
{
    // Both the close button and the view model's flow can ask for dismissal. The flag is never
    // cleared, so a second request neither reaches the presenter nor schedules another deletion.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hideTooltip();
    // Over the tab bar it slides away through its presenter, which deletes it then.
    if (auto* presenter = dynamic_cast<BaseViewController*>(parentWidget()); presenter && presenter->isPresenting(this)) {
        presenter->dismissViewController(this);
        return;
    }
    hide();
    // Deletion waits for the event loop, so the click handler or flow callback that led here can
    // still finish on a living screen.
    deleteLater();
}

void SkippedFilesViewController::didClickRow(int row)
{
    if (auto entry = entryAt(row))
        m_viewModel->openFile(*entry);
}

void SkippedFilesViewController::didSelectRow(const IndexPath& indexPath) { didClickRow(indexPath.flatRow); }

// Passes the table's own context menu requests to the same contextMenu() that the more button
// uses, so both show the same items. The caller owns the result.
std::unique_ptr<QMenu> SkippedFilesViewController::menuForRow(GenericTableView&, const IndexPath& indexPath)
{
    if (indexPath.kind != IndexPath::Kind::item)
        return nullptr;
    return contextMenu(indexPath.flatRow);
}

std::unique_ptr<QMenu> SkippedFilesViewController::contextMenu(int row)
{
    auto found = entryAt(row);
    if (!found)
        return nullptr;
    // The actions capture this copy, not the row. If the list reloads while the menu is open, a
    // choice still applies to the entry the menu was opened for.
    const auto entry = *found;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("SkippedFilesView-ContextMenu");
    QPointer<SkippedFilesViewController> weakSelf(this);
    for (const auto& item : m_viewModel->contextMenu(entry)) {
        auto* action = menu->addAction(QString::fromStdString(item.title));
        action->setObjectName(menuItemName(item.action));
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        connect(action, &QAction::triggered, this, [weakSelf, entry, kind = item.action] {
            if (!weakSelf)
                return;
            auto& model = *weakSelf->m_viewModel;
            switch (kind) {
            case SkippedFilesViewModel::MenuAction::openFile:
                model.openFile(entry);
                break;
            case SkippedFilesViewModel::MenuAction::openFolder:
                model.showInFinder(entry);
                break;
            case SkippedFilesViewModel::MenuAction::viewReason:
                model.openHelpArticle(entry.reason);
                break;
            case SkippedFilesViewModel::MenuAction::ignore:
                // All listed entries are collected when the action is chosen, not when the menu
                // was built, so a reload in between is taken into account.
                model.confirmMoveToDesktop(entry, SkippedFilesViewModel::allEntries(weakSelf->sections()));
                break;
            }
        });
    }
    return menu;
}

// Sends the entries of all sections as they are now, flattened into one list.
void SkippedFilesViewController::retryAllClicked() { m_viewModel->retryUploads(SkippedFilesViewModel::allEntries(sections())); }

QMessageBox* SkippedFilesViewController::confirmation() const { return m_confirmation.data(); }

void SkippedFilesViewController::showConfirmation(const SkippedFilesViewModel::Confirmation& confirmation,
                                                  std::function<void(SkippedFilesViewModel::ConfirmationOutcome)> action)
{
    // Only one confirmation is open at a time. done() closes the earlier box without a button
    // click, so its action isn't run, and its finished signal has it deleted.
    if (m_confirmation)
        m_confirmation->done(QDialog::Rejected);
    auto* box = new QMessageBox(this);
    AccessibilityIdentifier::set(*box, AccessibilityIdentifier::make(kOwner, "Confirmation"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QString::fromStdString(GenericStrings::companyName()));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(confirmation.title));
    box->setInformativeText(QString::fromStdString(confirmation.message));
    auto* checkbox = new QCheckBox(QString::fromStdString(confirmation.checkboxTitle), box);
    AccessibilityIdentifier::set(*checkbox, AccessibilityIdentifier::make(kOwner, "ConfirmationCheckbox"));
    box->setCheckBox(checkbox);
    auto* confirm = box->addButton(QString::fromStdString(confirmation.confirmTitle), QMessageBox::AcceptRole);
    AccessibilityIdentifier::set(*confirm, AccessibilityIdentifier::make(kOwner, "ConfirmationContinue"));
    auto* cancel = box->addButton(QString::fromStdString(confirmation.cancelTitle), QMessageBox::RejectRole);
    AccessibilityIdentifier::set(*cancel, AccessibilityIdentifier::make(kOwner, "ConfirmationCancel"));
    // Makes the Return key confirm.
    box->setDefaultButton(confirm);
    // The shared pointer lets the handler empty the function although a lambda's captures are
    // const. Exchanging it for null before the call means the action can run only once.
    auto pending = std::make_shared<std::function<void(SkippedFilesViewModel::ConfirmationOutcome)>>(std::move(action));
    connect(box, &QMessageBox::buttonClicked, box, [pending, confirm, checkbox](QAbstractButton* clicked) {
        // The action hears only about a confirmation: with the checkbox ticked it gets {true,
        // true}, without it {true, false}. On cancel it isn't called at all.
        if (clicked != confirm)
            return;
        if (auto run = std::exchange(*pending, nullptr))
            run({true, checkbox->isChecked()});
    });
    // The box is still emitting its own signal here, so it must not be deleted on the spot;
    // deleteLater() waits for the event loop.
    connect(box, &QDialog::finished, box, [box] { box->deleteLater(); });
    m_confirmation = box;
    // open() shows the box window-modal and returns at once, so this method ends before the user
    // has answered. The outcome comes through the connections above, which must therefore be in
    // place first.
    box->open();
}
