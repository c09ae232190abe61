/*
 * Fills a table with one cell widget per search location above a fixed pick row, and turns clicks
 * into a chosen location, a drive connection or a folder pick. A data source loads locations from
 * the provider, a model reset rebuilds the cells, and the view model works out each cell's content
 * from the highlighted row and the set of connecting drives. configure must run before rows can
 * appear; showing the list loads them again. Callbacks that can outlive the list hold m_owner,
 * which the destructor empties.
 */
#include "UI/Search/SearchLocationDropdownListViewController.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "Common/CloudPath/CloudPath.h"
#include "Components/DrivesSettings/DriveConnectionStateIcon.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/Search/SearchStrings.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Dropdown/DropdownListTable.h"
#include "UI/Kit/FolderPicker/FolderPicker.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ConnectionStateIcon.h"
#include "UI/Kit/Views/HighlightableView.h"

namespace {

constexpr int kPageLimit = 10;
constexpr int kCellMargin = 10;  // points, left and right of a row's texts

// The set of connecting drives outranks the drive's own status, so a drive that still reports
// disconnected reads as connecting once its request is under way. A value outside the four cases
// gives an empty text.
std::string statusText(const Drive& drive, const std::set<std::string>& connectingDrives)
{
    if (connectingDrives.count(drive.driveID()))
        return DrivesStrings::statusConnecting();
    switch (drive.status()) {
    case DriveStatus::disconnected:
        return DrivesStrings::statusDisconnected();
    case DriveStatus::connected:
        return DrivesStrings::statusConnected();
    case DriveStatus::hybridConnected:
        return DrivesStrings::statusVortiqConnected();
    case DriveStatus::hybridOffline:
        return DrivesStrings::statusVortiqOffline();
    }
    return {};
}

// A theme that lacks the row style falls back to light grey for the highlighted row and white for
// the others.
QColor rowColour(const Theme& theme, bool highlighted)
{
    auto style = theme.tableRowStyle(highlighted ? "highlightedDriveDropdownTableRowStyle" : "regularDriveDropdownTableRowStyle");
    if (style)
        return ThemeStyles::color(style->backgroundColor);
    return highlighted ? QColor(0xf1, 0xf1, 0xf1) : QColor(Qt::white);
}

// The rows' backgrounds: the highlighted row's style under the pointer, the regular one elsewhere.
class LocationsModel final : public GenericDataSourceModel<SearchLocation> {
public:
    LocationsModel(std::shared_ptr<GenericDataSource<SearchLocation>> source, std::shared_ptr<SearchLocationDropdownListViewModel> viewModel,
                   std::shared_ptr<ThemeProvider> themeProvider, QObject* parent)
        : GenericDataSourceModel(std::move(source), SearchLocationDropdownListViewController::kRowHeight, parent),
          m_viewModel(std::move(viewModel)), m_themeProvider(std::move(themeProvider))
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The highlighted row is read from the view model on every request and not kept here, so
        // whoever changes it must also call rowChanged, or the old background stays on screen.
        if (role == Qt::BackgroundRole && index.isValid()) {
            const Theme& theme = m_themeProvider ? m_themeProvider->currentTheme() : ThemeProvider::shared()->currentTheme();
            return rowColour(theme, m_viewModel->highlighted == index.row());
        }
        return GenericDataSourceModel::data(index, role);
    }
    void rowChanged(int row)
    {
        // The range check lets highlight() pass a row remembered from before a reload that left
        // fewer rows.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    // The same object the list holds, so highlight() writes the value that data() reads.
    const std::shared_ptr<SearchLocationDropdownListViewModel> m_viewModel;
    const std::shared_ptr<ThemeProvider> m_themeProvider;
};

// Only the row's background under its cell (the cell shows the texts).
class BackgroundDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class's painting is left out on purpose: it would draw the model's text beneath the
    // see-through cell, which shows the name itself.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    }
};

}  // namespace

// The model.

std::shared_ptr<SearchLocationDropdownListViewModel> SearchLocationDropdownListViewModel::create(std::optional<int> highlighted,
                                                                                                 std::set<std::string> connectingDrives,
                                                                                                 DrivesConnector drivesConnector,
                                                                                                 std::shared_ptr<FolderPicker> folderPicker)
{
    // The object has to live in a shared_ptr: connect() uses weak_from_this(), which is empty for
    // an object no shared_ptr owns, and a finished drive would then stay in the connecting set.
    return std::shared_ptr<SearchLocationDropdownListViewModel>(new SearchLocationDropdownListViewModel(
        highlighted, std::move(connectingDrives), std::move(drivesConnector), std::move(folderPicker)));
}

SearchLocationDropdownListViewModel::SearchLocationDropdownListViewModel(std::optional<int> highlighted, std::set<std::string> connectingDrives,
                                                                         DrivesConnector drivesConnector,
                                                                         std::shared_ptr<FolderPicker> folderPicker)
    : highlighted(highlighted),
      m_drivesConnector(std::move(drivesConnector)),
      m_folderPicker(std::move(folderPicker)),
      m_connectingDrives(std::move(connectingDrives))
{
}

void SearchLocationDropdownListViewModel::connect(const std::shared_ptr<Drive>& drive, std::function<void()> completion)
{
    if (!drive)
        return;
    const std::string driveID = drive->driveID();
    // Entered before the connector is called, so that its answer, however quick, finds the ID to
    // erase.
    m_connectingDrives.insert(driveID);
    if (!m_drivesConnector)
        return;
    // Weak, so that a connection under way does not keep the model alive after the list is gone.
    std::weak_ptr<SearchLocationDropdownListViewModel> weakSelf = weak_from_this();
    m_drivesConnector(drive, [weakSelf, driveID, completion = std::move(completion)] {
        // The connector answers on its own queue; the set is only touched on the main queue.
        DispatchQueue::main()->async([weakSelf, driveID, completion] {
            // Erased before the completion runs, because the list's completion refills the cells
            // and must no longer find the drive connecting. The completion runs even when the
            // model is gone.
            if (auto self = weakSelf.lock())
                self->m_connectingDrives.erase(driveID);
            if (completion)
                completion();
        });
    });
}

// Chooses between three looks: an empty cell without a drive, a folder's name and icon without
// status or button, and a drive with its status and perhaps the button. It changes nothing, so the
// list can call it as often as a cell needs refreshing.
SearchLocationDropdownCellViewModel SearchLocationDropdownListViewModel::makeCellViewModel(const SearchLocation& location, int row) const
{
    const auto& drive = location.drive;
    if (!drive)
        return {};
    if (!location.isDriveStart())
        return {CloudPath::lastComponent(location.path), std::string(), kFolderLocationIcon, false};
    const bool connecting = m_connectingDrives.count(drive->driveID()) > 0;
    // All three conditions must hold. A disconnected drive in row 2 offers the button while
    // highlighted is 2; once connect() has put its ID in the set, the same row shows the
    // connecting text instead. With nothing highlighted the comparison is false for every row.
    const bool offersConnect = !connecting && highlighted == row && drive->status() == DriveStatus::disconnected;
    return {drive->driveName, statusText(*drive, m_connectingDrives), driveConnectionStateIcon(drive->status()), offersConnect};
}

// The cell.

SearchLocationDropdownCell::SearchLocationDropdownCell(QWidget* parent)
    : QWidget(parent),
      m_nameTextField(new QLabel(this)),
      m_statusImageView(ConnectionStateIcon::makeView(this)),
      m_statusTextField(new QLabel(this)),
      m_connectButton(new GenericActionButton(QString(), this))
{
    setObjectName("SearchLocationDropdownCell");
    // Lets the background that BackgroundDelegate paints under the cell show through.
    setAttribute(Qt::WA_TranslucentBackground);
    AccessibilityIdentifier::set(*m_nameTextField, "DrivesDropdown-CellName");
    AccessibilityIdentifier::set(*m_statusTextField, "DrivesDropdown-CellStatus");
    AccessibilityIdentifier::set(*m_connectButton, "DrivesDropdown-CellButton");
    ThemeStyles::setOutlet(*m_nameTextField, "nameTextField");
    ThemeStyles::setOutlet(*m_statusTextField, "statusTextField");
    ThemeStyles::setOutlet(*m_connectButton, "connectButton");
    m_nameTextField->setTextFormat(Qt::PlainText);
    m_statusTextField->setTextFormat(Qt::PlainText);
    m_statusTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The status and the button keep their width; the name takes what is left.
    m_nameTextField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusTextField->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_connectButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_connectButton->setText(QString::fromStdString(DrivesStrings::contextMenuConnect()));
    m_connectButton->setFocusPolicy(Qt::NoFocus);  // refuses first responder
    m_connectButton->setCursor(Qt::PointingHandCursor);
    m_connectButton->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kCellMargin, 0, kCellMargin, 0);
    layout->setSpacing(8);
    layout->addWidget(m_statusImageView);
    layout->addWidget(m_nameTextField, 1);
    layout->addWidget(m_statusTextField);
    layout->addWidget(m_connectButton);
}

// Overwrites the texts, the icon and both visibilities, so a cell can be configured again at any
// time with nothing left over from its previous state.
void SearchLocationDropdownCell::configure(const SearchLocationDropdownCellViewModel& viewModel)
{
    m_nameTextField->setText(QString::fromStdString(viewModel.name));
    m_statusTextField->setText(QString::fromStdString(viewModel.status));
    ConnectionStateIcon::show(*m_statusImageView, viewModel.image);
    // The button and the status take turns.
    m_connectButton->setVisible(viewModel.showsConnectButton);
    m_statusTextField->setVisible(!viewModel.showsConnectButton);
}

// The list.

SearchLocationDropdownListViewController::SearchLocationDropdownListViewController(QWidget* parent)
    : QWidget(parent),
      m_table(new QTableView(this)),
      m_pickFolderView(new HighlightableView(this)),
      m_pickFolderLabel(new QLabel(m_pickFolderView)),
      m_owner(std::make_shared<QPointer<SearchLocationDropdownListViewController>>(this))
{
    setObjectName("SearchLocationDropdownList");
    AccessibilityIdentifier::set(*m_table, "DrivesDropdown-List");
    // This call also gives the list its layout, so the uses of layout() below have to come after
    // it.
    setUpDropdownListTable(*m_table, *this, kRowHeight);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // A view does not take ownership of its delegate, hence the table as its parent.
    m_table->setItemDelegate(new BackgroundDelegate(m_table));
    // The list draws the border around the rows and the pick row.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("#SearchLocationDropdownList { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                  "QTableView { background: #ffffff; border: none; }");
    layout()->setContentsMargins(1, 1, 1, 1);
    layout()->setSpacing(0);
    // A table's pointer events arrive at its viewport, so a filter on the table itself would miss
    // the Leave that clears the highlight.
    m_table->viewport()->installEventFilter(this);

    // The last row: "Pick another location...", a click opens the folder picker.
    m_pickFolderView->setObjectName("SearchLocationDropdownList-PickFolder");
    AccessibilityIdentifier::set(*m_pickFolderView, "DrivesDropdown-PickFolder");
    AccessibilityIdentifier::set(*m_pickFolderLabel, "DrivesDropdown-PickFolderLabel");
    m_pickFolderView->setFixedHeight(kRowHeight);
    m_pickFolderView->setCursor(Qt::PointingHandCursor);
    m_pickFolderView->installEventFilter(this);
    m_pickFolderLabel->setTextFormat(Qt::PlainText);
    // The pointer over the label is over the row: a label keeps the pointer's movements for itself, and the
    // row highlights from them.
    m_pickFolderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pickFolderLabel->setText(QString::fromStdString(SearchStrings::pickAnotherLocation()));
    auto* pickLayout = new QHBoxLayout(m_pickFolderView);
    pickLayout->setContentsMargins(kCellMargin, 0, kCellMargin, 0);
    pickLayout->addWidget(m_pickFolderLabel);
    // Added to the list's layout and not to the table, so it stays in place while the rows scroll.
    layout()->addWidget(m_pickFolderView);
    updateHeight();
}

// A QPointer clears itself only in a base class's destructor, when this class's members are
// already gone. Emptying it first means a callback that comes during destruction finds no list.
SearchLocationDropdownListViewController::~SearchLocationDropdownListViewController()
{
    *m_owner = nullptr;
    m_themeToken.reset();
    m_refreshToken.reset();
}

void SearchLocationDropdownListViewController::configure(std::shared_ptr<Provider<SearchLocation>> provider,
                                                         std::shared_ptr<SearchLocationDropdownListViewModel> viewModel,
                                                         std::shared_ptr<ThemeProvider> themeProvider)
{
    m_provider = std::move(provider);
    // A null argument keeps the present view model, because highlight() and configureCell() use
    // m_viewModel without a check.
    if (viewModel)
        m_viewModel = std::move(viewModel);
    m_themeProvider = std::move(themeProvider);
    m_dataSource = std::make_shared<GenericDataSource<SearchLocation>>(m_provider, ResultsPage{kPageLimit, 0});
    // Names follow the same rule as makeCellViewModel: the drive's name at its start, otherwise
    // the last part of the path, and empty without a drive. Keep the two in step, so that the
    // model's text agrees with the cell's.
    m_dataSource->columnRegistry().registerColumn(kColumnIdentifier, [](const SearchLocation& location, const IndexPath&) {
        const std::string name = !location.drive ? std::string()
                                 : location.isDriveStart() ? location.drive->driveName
                                                           : CloudPath::lastComponent(location.path);
        return CellContents{name, std::nullopt, "DrivesDropdown-CellName"};
    });
    auto* old = m_table->model();
    auto* model = new LocationsModel(m_dataSource, m_viewModel, m_themeProvider, this);
    m_table->setModel(model);
    // setModel does not delete the model it replaces. The old one goes only after the table has
    // let go of it; on the first call it is null and the delete does nothing.
    delete old;
    // Connected after setModel for a reason: slots run in the order of connection, so the table
    // first handles the reset, dropping its old index widgets, and placeCells then adds new ones.
    // The other way round, the new cells would be dropped at once.
    QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] { placeCells(); });
    // Ends the previous subscription even when the new theme provider is null.
    m_themeToken.reset();
    if (m_themeProvider)
        m_themeToken = m_themeProvider->observe<QPointer<SearchLocationDropdownListViewController>>(
            m_owner, [](QPointer<SearchLocationDropdownListViewController>& list, const Theme& theme) {
                if (list)
                    list->applyTheme(theme);
            });
    loadFirstPage();
}

// A style the theme lacks leaves that part's look as it was. Cells made later get their style in
// placeCells.
void SearchLocationDropdownListViewController::applyTheme(const Theme& theme)
{
    if (auto style = theme.textStyle("tertiaryTextStyle"))
        ThemeStyles::apply(*style, *m_pickFolderLabel);
    if (auto style = theme.highlightableViewStyle("highlightableViewStyle"))
        ThemeStyles::apply(*style, *m_pickFolderView);
    // The table owns the cells and can delete them by itself, so an entry may have become null.
    for (const auto& cell : m_cells)
        if (cell)
            styleCell(*cell, theme);
    // Row backgrounds come from the model through the delegate and not from the cells, so
    // restyling the cells alone would leave the old colours behind.
    m_table->viewport()->update();
}

void SearchLocationDropdownListViewController::loadFirstPage()
{
    if (!m_dataSource)
        return;
    // An answer that comes after the list is gone finds owner empty. The height follows the rows
    // the source then holds, whether or not the load failed; the cells are rebuilt separately, by
    // the model's reset.
    m_dataSource->reload([owner = m_owner](std::optional<Error>) {
        if (auto* list = owner->data())
            list->updateHeight();
    });
}

void SearchLocationDropdownListViewController::placeCells()
{
    // Forgets the pointers without deleting the widgets, which belong to the table.
    m_cells.clear();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        auto* cell = new SearchLocationDropdownCell;
        if (m_themeProvider)
            styleCell(*cell, m_themeProvider->currentTheme());
        // A cell covers its row, so the pointer's events go to the cell and not to the viewport;
        // this filter is how the row learns of hovering and clicks.
        cell->installEventFilter(this);
        // The captured row number stays right because a model reset replaces the cells and their
        // connections with them.
        QObject::connect(cell->connectButton(), &QAbstractButton::clicked, this, [this, row] { connect(row); });
        m_table->setIndexWidget(m_table->model()->index(row, 0), cell);  // the table owns it
        m_cells.emplace_back(cell);
    }
    // Runs once the cells are all stored, since configureCell finds them through m_cells.
    configureCells();
}

void SearchLocationDropdownListViewController::styleCell(SearchLocationDropdownCell& cell, const Theme& theme)
{
    if (auto style = theme.compoundStyle("searchLocationDropdownCellStyle"))
        ThemeStyles::apply(*style, cell);
}

void SearchLocationDropdownListViewController::configureCell(int row)
{
    // Does nothing when the row holds no location or has no living cell, so highlight() can pass a
    // row that a reload has taken away.
    if (auto location = locationAt(row); location && cellAt(row))
        cellAt(row)->configure(m_viewModel->makeCellViewModel(*location, row));
}

void SearchLocationDropdownListViewController::configureCells()
{
    for (int row = 0; row < static_cast<int>(m_cells.size()); ++row)
        configureCell(row);
}

// Turns a table row into a location. Without a data source, for a row that has no index path, or
// for one that is not an item, the result is empty, and pickRow, connect and pickFolder rely on
// that to skip such rows.
std::optional<SearchLocation> SearchLocationDropdownListViewController::locationAt(int row) const
{
    auto path = m_dataSource ? m_dataSource->indexPathForRow(row) : std::nullopt;
    if (!path || path->kind != IndexPath::Kind::item)
        return std::nullopt;
    return m_dataSource->item(*path);
}

void SearchLocationDropdownListViewController::setAccessibility(const std::string& identifier)
{
    AccessibilityIdentifier::set(*m_table, identifier);
}

int SearchLocationDropdownListViewController::rowCount() const { return m_dataSource ? m_dataSource->numberOfRows() : 0; }

// Null stands both for a row outside the list and for a cell already deleted, so callers need only
// one test.
SearchLocationDropdownCell* SearchLocationDropdownListViewController::cellAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_cells.size()) ? m_cells[row].data() : nullptr;
}

std::string SearchLocationDropdownListViewController::nameAt(int row) const
{
    auto* cell = cellAt(row);
    return cell ? cell->nameTextField()->text().toStdString() : std::string();
}

// Reads the label's text, which configure() sets even when the connect button hides it: a
// highlighted disconnected drive still answers with its status.
std::string SearchLocationDropdownListViewController::statusAt(int row) const
{
    auto* cell = cellAt(row);
    return cell ? cell->statusTextField()->text().toStdString() : std::string();
}

// Moves the highlight and refreshes just the rows it touches; a negative row means none. Going
// from row 1 to row 3 redraws both: row 1 loses the highlighted background and perhaps its connect
// button, row 3 gains them. Going from none to row 3 touches row 3 alone.
void SearchLocationDropdownListViewController::highlight(int row)
{
    const std::optional<int> wanted = row >= 0 ? std::optional<int>(row) : std::nullopt;
    if (wanted == m_viewModel->highlighted)
        return;
    const auto previous = m_viewModel->highlighted;
    // Stored before the loop, because rowChanged and configureCell both lead to code that reads
    // it.
    m_viewModel->highlighted = wanted;
    // Null until configure() has given the table its model; the highlight is then stored without a
    // redraw.
    auto* model = dynamic_cast<LocationsModel*>(m_table->model());
    for (auto changed : {previous, wanted})
        if (changed && model) {
            model->rowChanged(*changed);
            configureCell(*changed);
        }
}

void SearchLocationDropdownListViewController::pickRow(int row)
{
    auto location = locationAt(row);
    if (!location || !m_itemChooser)
        return;
    m_itemChooser(*location);
}

void SearchLocationDropdownListViewController::connect(int row)
{
    auto location = locationAt(row);
    if (!location || !location->drive)
        return;
    // The completion refills all the cells and not just this row, as a reload may have moved the
    // drive to another row in the meantime.
    m_viewModel->connect(location->drive, [owner = m_owner] {
        if (auto* list = owner->data())
            list->configureCells();
    });
    configureCells();  // at once: "Connecting..." without the button
}

void SearchLocationDropdownListViewController::pickFolder()
{
    const auto& picker = m_viewModel->folderPicker();
    if (!picker)
        return;
    picker->show(window(), [owner = m_owner](std::shared_ptr<const Drive> drive, std::string path) {
        auto* list = owner->data();
        if (!list || !drive || !list->m_itemChooser)
            return;
        // The location names the list's own drive object when it lists the drive (a location is one drive
        // object and a path).
        std::shared_ptr<Drive> listed;
        // Drives are matched by ID, and the first match ends the search. A folder's row serves as
        // well as a drive's own, since its location carries the drive too.
        for (int row = 0; row < list->rowCount() && !listed; ++row)
            if (auto location = list->locationAt(row); location && location->drive && location->drive->driveID() == drive->driveID())
                listed = location->drive;
        // A drive found in no row goes out as the picker's own object, with const cast away to fit
        // the location's drive pointer.
        list->m_itemChooser(SearchLocation(listed ? listed : std::const_pointer_cast<Drive>(drive), path));
    });
}

// The one added to the rows is the pick row, and a list that scrolls also shows a third of a row,
// rounded up. If kRowHeight were 32 and kVisibleRows 5, 2 rows would give 3 * 32 + 2 = 98, and 9
// rows 6 * 32 + 11 + 2 = 205. No rows leave the pick row and the border.
int SearchLocationDropdownListViewController::heightForRows(int rows)
{
    // Two pixels of border around the rows.
    const int extra = rows > kVisibleRows ? (kRowHeight + 2) / 3 : 0;
    return (std::min(rows, kVisibleRows) + 1) * kRowHeight + extra + 2;
}

void SearchLocationDropdownListViewController::updateHeight()
{
    setFixedHeight(heightForRows(rowCount()));
    updateGeometry();
}

// As wide as the face but at least 220: a face of 300 gives 300, one of 180 or none gives 220. The
// height comes from the same calculation as in updateHeight, so the hint and the fixed height
// agree.
QSize SearchLocationDropdownListViewController::sizeHint() const
{
    return {std::max(220, m_face ? m_face->width() : 0), heightForRows(rowCount())};
}

void SearchLocationDropdownListViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // While hidden the list has no refresh registration, so it loads again on each showing to
    // catch up with changes it was not told of.
    loadFirstPage();
    // The test of m_refreshToken keeps a single registration when two show events come without a
    // hide between them.
    if (m_provider && m_provider->refreshNotifier() && !m_refreshToken)
        m_refreshToken = m_provider->refreshNotifier()->registerBlock([owner = m_owner] {
            // Moves the reload to the main queue, whatever queue the notifier calls on, and looks
            // the list up only there, where it lives.
            DispatchQueue::main()->async([owner] {
                if (auto* list = owner->data())
                    list->loadFirstPage();
            });
        });
    if (m_themeProvider)
        applyTheme(m_themeProvider->currentTheme());
}

void SearchLocationDropdownListViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refreshToken.reset();
    // Hiding the list need not bring a Leave event, and without this it could open again with the
    // old row still highlighted.
    highlight(-1);
}

// Serves the viewport, the pick row and the cells with one filter. It ends in the base class's
// answer, which is false, so the watched widgets still handle their events themselves.
bool SearchLocationDropdownListViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Cells need no Leave of their own: entering another cell moves the highlight there, and
    // leaving the table or entering the pick row clears it.
    if (watched == m_table->viewport() && event->type() == QEvent::Leave)
        highlight(-1);
    if (watched == m_pickFolderView) {
        if (event->type() == QEvent::Enter)
            highlight(-1);
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pickFolder();
    }
    // A cell does not know its row, so the row is found by comparing pointers. The connect button
    // has no filter and takes its own clicks, so connecting a drive does not also choose its row.
    for (int row = 0; row < static_cast<int>(m_cells.size()); ++row) {
        if (watched != m_cells[row].data())
            continue;
        if (event->type() == QEvent::Enter)
            highlight(row);
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pickRow(row);
    }
    return QWidget::eventFilter(watched, event);
}
