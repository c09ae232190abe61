/*
 * Shows the search window: a location dropdown, a query field, a filter panel and a stack that
 * holds one page each for placeholders, search progress and results. Input is written into the
 * view model's query builder, and performSearch or loadNextPage on the view model starts the work.
 * Results come back by another path: the provider's refresh notifier triggers reloadFromFirstPage,
 * the data source reloads, a model reset rebuilds the cell widgets, and updateResultsState picks
 * the page to show. The highlighted row is kept in the view model as an index path, so the table
 * model, the cells and the pointer handling all derive it from one place. Callbacks that may
 * outlast the window test a weak copy of m_alive before they touch a member.
 */
#include "UI/Search/SearchResultsViewController.h"

#include <algorithm>

#include <QMouseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "Common/Unicode/Unicode.h"
#include "Components/Search/SearchError.h"
#include "Components/Search/SearchResultCellTexts.h"
#include "Components/Search/SearchStrings.h"
#include "Components/UIKit/Main/DriveRelativePath.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Components/UIKit/Thumbnails/OVThumbnailsProvider.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Refresh/RefreshableScrollView.h"
#include "UI/Kit/Tables/FileIconCell.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Search/SearchFiltersViewController.h"
#include "UI/Search/SearchInProgressPlaceholderView.h"
#include "UI/Search/SearchResultCells.h"
#include "UI/Search/SearchScrollRefreshIndicator.h"
#include "UI/Search/SearchTooltips.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Main/Flows/HomeWireframe.h"
#include "UI/Search/SearchLocationDropdownFace.h"
#include "UI/Search/SearchLocationDropdownListViewController.h"
#include "UI/Main/Flows/TooltipsWireframe.h"

namespace {

// Used by the model, the vertical header and fitTableHeight alike. If one of them used another
// height, the table's fixed height would no longer match its rows and the last ones would be cut
// off or followed by a gap.
constexpr double kRowHeight = 55;
constexpr int kHeaderHeight = 27;
// These indexes follow the order in which the constructor registers the columns: margin 0, path 1,
// date 2, owner 3. Reordering the registrations means changing these constants, the header titles
// and the column widths too.
constexpr int kPathColumn = 1;
constexpr int kOwnerColumn = 3;
const QColor kHighlightedRowColour(0xee, 0xf4, 0xfb);

// The results table's model: the generic one with the localized, upper-cased column titles, and the
// highlighted row's background.
class SearchResultsTableModel final : public GenericDataSourceModel<SearchResultEntry> {
public:
    // The highlighted row is passed as a function, not a number, because it is worked out anew
    // from the view model whenever a background is asked for. Nothing has to be pushed into the
    // model except a repaint through rowChanged.
    SearchResultsTableModel(std::shared_ptr<GenericDataSource<SearchResultEntry>> source, double rowHeight,
                            std::function<int()> highlightedRow, QObject* parent)
        : GenericDataSourceModel(std::move(source), rowHeight, parent), m_highlightedRow(std::move(highlightedRow))
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Without a highlight the function gives -1, which no valid index has as its row, so every
        // cell falls through to the generic data.
        if (role == Qt::BackgroundRole && index.isValid() && index.row() == m_highlightedRow())
            return kHighlightedRowColour;
        return GenericDataSourceModel::data(index, role);
    }
    // Reports the whole row, first to last column, as changed, since the highlight colours all its
    // cells and not just the one under the pointer.
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return GenericDataSourceModel::headerData(section, orientation, role);
        // Section numbers are the column indexes; the margin column, 0, falls to the default and
        // gets an empty title.
        switch (section) {
        case 1:
            return QString::fromStdString(SearchStrings::columnFile()).toUpper();
        case 2:
            return QString::fromStdString(SearchStrings::columnDate()).toUpper();
        case 3:
            return QString::fromStdString(SearchStrings::columnOwner()).toUpper();
        default:
            return QString();
        }
    }

private:
    const std::function<int()> m_highlightedRow;
};

// The cells whose texts a cell widget shows: only the row's background is drawn under the widget.
class BackgroundOnlyDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model first; clearing text and icon afterwards
    // leaves the background brush in place. Clearing them earlier would have no effect, as the
    // base call would fill them in again, and the text would show through behind the cell widget.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
        option->icon = QIcon();
    }
};

}  // namespace

namespace {

// The locations the dropdown offers: one group of the view model's locations, whatever the page.
class SearchLocationsProvider final : public Provider<SearchLocation> {
public:
    // Holds the view model weakly, so the dropdown's list does not keep it alive.
    explicit SearchLocationsProvider(std::weak_ptr<SearchResultsViewModel> viewModel)
        : m_viewModel(std::move(viewModel)), m_refreshNotifier(RefreshNotifier::create())
    {
    }
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // Answers before it returns, with a single section and no error. The requested page is ignored
    // because the list is complete at once; if the view model is gone, the section is simply
    // empty.
    void load(const ResultsPage&, Completion completion) override
    {
        auto viewModel = m_viewModel.lock();
        completion(Sections{viewModel ? viewModel->locations() : std::vector<SearchLocation>{}}, std::nullopt);
    }

private:
    const std::weak_ptr<SearchResultsViewModel> m_viewModel;
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
};

Dropdown<SearchLocation>* makeLocationDropdown(const std::shared_ptr<SearchResultsViewModel>& viewModel, QWidget* parent)
{
    auto* face = new SearchLocationDropdownFace;
    // The list is released from its unique_ptr and handed on as a raw pointer to the dropdown. Its
    // concrete type matters: the constructor casts the dropdown's list back to this class with a
    // static_cast, so another list class here would make that cast invalid.
    auto* list = DropdownWireframe().instantiator().instantiate<SearchLocationDropdownListViewController>(nullptr).release();
    list->configure(std::make_shared<SearchLocationsProvider>(viewModel),
                    SearchLocationDropdownListViewModel::create(std::nullopt, {}, nullptr, nullptr), ThemeProvider::shared());
    list->setFace(face);
    auto* dropdown = new Dropdown<SearchLocation>(face, list, ThemeProvider::shared(), parent);
    dropdown->setAnchor(DropdownAnchor::bottomLeft);
    dropdown->setDirection(DropdownDirection::down);
    return dropdown;
}

}  // namespace

// Builds the widgets, then the columns and model, then the layout, and connects the callbacks
// last. The parameters are moved into the members, so the body has to use m_viewModel and never
// viewModel. m_model starts as null because it can be created only after the columns are
// registered.
SearchResultsViewController::SearchResultsViewController(std::shared_ptr<SearchResultsViewModel> viewModel,
                                                         std::shared_ptr<Provider<SearchResultEntry>> provider, QWidget* parent)
    : QWidget(parent),
      m_viewModel(std::move(viewModel)),
      m_dataSource(std::make_shared<GenericDataSource<SearchResultEntry>>(std::move(provider), ResultsPage{10, 0})),
      m_title(new QLabel(this)),
      m_location(makeLocationDropdown(m_viewModel, this)),
      m_locationList(static_cast<SearchLocationDropdownListViewController*>(&m_location->list())),
      m_field(new QLineEdit(this)),
      m_filtersButton(new QPushButton(this)),
      m_filtersContainer(new QWidget(this)),
      m_stack(new QStackedWidget(this)),
      m_scrollView(new RefreshableScrollView(m_stack)),
      m_table(new QTableView),
      m_model(nullptr),
      m_placeholderLabel(new QLabel(m_stack)),
      m_placeholderButton(new QPushButton(m_stack)),
      m_progressPage(new QWidget(m_stack)),
      m_pagingIndicator(new SearchScrollRefreshIndicator),
      m_alertLabel(new QLabel(this)),
      m_tooltips(std::make_unique<TooltipCenter>())
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setWindowTitle(QString::fromStdString(SearchStrings::search()));
    resize(640, 520);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    // The columns are registered before the model is made from the data source, and their order
    // gives the column indexes used throughout.
    auto& columns = m_dataSource->columnRegistry();
    columns.registerMarginColumn("leftMarginColumn");
    // Name and folder are joined by a line break, though the delegate blanks this text when
    // painting: the visible version comes from the SearchFileCell placed on top. The model still
    // carries the text for anything that reads it.
    columns.registerColumn("pathColumn", [](const SearchResultEntry& entry, const IndexPath&) {
        auto texts = SearchResultCellTexts::make(entry);
        return CellContents{texts.name + "\n" + texts.folder, entry.path(), "SearchFileCell-Title"};
    });
    // This column has no cell widget and no special delegate, so the two lines returned here are
    // what the table itself paints.
    columns.registerColumn("dateColumn", [](const SearchResultEntry& entry, const IndexPath&) {
        auto texts = SearchResultCellTexts::make(entry);
        return CellContents{texts.datePrimary + "\n" + texts.dateSecondary, std::nullopt, "SearchDetailsCell-Primary"};
    });
    columns.registerColumn("ownerColumn", [](const SearchResultEntry& entry, const IndexPath&) {
        auto texts = SearchResultCellTexts::make(entry);
        // With the placeholder the cell holds just a dash; otherwise first and last name stand on
        // two lines. SearchDetailsCell gets the same choice from the same texts in showRowCells.
        return CellContents{texts.showsOwnerPlaceholder ? std::string("—") : texts.ownerFirstName + "\n" + texts.ownerLastName,
                            std::nullopt, "SearchDetailsCell-Secondary"};
    });
    m_model = new SearchResultsTableModel(m_dataSource, kRowHeight, [this] { return highlightedRow(); }, this);

    // Title line: "Search in" and the location.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* titleLine = new QHBoxLayout();
    m_title->setText(QString::fromStdString(SearchStrings::title()));
    m_title->setStyleSheet("font-weight: 600; color: #1f1f1f;");
    AccessibilityIdentifier::set(*m_title, "Search-Title");
    m_location->setFaceAccessibility("DrivesDropdown-FaceName");
    titleLine->addWidget(m_title);
    titleLine->addWidget(m_location, 1);
    // No filters are set yet, hence the count of 0. hideFilters later writes the real count, and
    // showFilters swaps the title while the panel is open.
    m_filtersButton->setText(QString::fromStdString(SearchStrings::showFilters(0)));
    AccessibilityIdentifier::set(*m_filtersButton, "Search-FiltersButton");
    titleLine->addWidget(m_filtersButton);
    layout->addLayout(titleLine);

    m_field->setPlaceholderText(QString::fromStdString(SearchStrings::placeholder()));
    AccessibilityIdentifier::set(*m_field, "Search-Field");
    layout->addWidget(m_field);
    m_alertLabel->setStyleSheet("color: #9a5b00;");
    m_alertLabel->setTextFormat(Qt::PlainText);
    AccessibilityIdentifier::set(*m_alertLabel, "Search-AlertLabel");
    m_alertLabel->hide();
    layout->addWidget(m_alertLabel);
    auto* filtersLayout = new QVBoxLayout(m_filtersContainer);
    filtersLayout->setContentsMargins(0, 0, 0, 0);
    m_filtersContainer->hide();
    layout->addWidget(m_filtersContainer);

    // The table and its placeholders.
    m_table->setModel(m_model);
    AccessibilityIdentifier::set(*m_table, "Search-ResultsTable");
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(static_cast<int>(kRowHeight));
    m_table->horizontalHeader()->setFixedHeight(kHeaderHeight);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The results scroll view scrolls the whole table, as tall as its rows (at least the view's height).
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setFrameShape(QFrame::NoFrame);
    // The margin column is narrower than a header section's default least width.
    m_table->horizontalHeader()->setMinimumSectionSize(9);
    // The fixed columns take 9 + 102 + 123 = 234 pixels and the path column stretches over the
    // rest. At the initial window width of 640 with margins of 16 on both sides, that leaves 640 -
    // 32 - 234 = 374 for it, less any scroll bar.
    m_table->setColumnWidth(0, 9);
    m_table->setColumnWidth(2, 102);
    m_table->setColumnWidth(3, 123);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A view does not take ownership of its delegates, so the table is made their parent and
    // deletes them with itself.
    m_table->setItemDelegateForColumn(kPathColumn, new BackgroundOnlyDelegate(m_table));
    m_table->setItemDelegateForColumn(kOwnerColumn, new BackgroundOnlyDelegate(m_table));
    // Selection is off because the highlight follows the pointer and is drawn through the model's
    // background role. The clicked signal is still sent without a selection.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Hover: the table and every cell widget track the pointer and report here.
    m_table->setMouseTracking(true);
    m_table->viewport()->setMouseTracking(true);
    m_table->viewport()->installEventFilter(this);
    m_location->face().installEventFilter(this);
    // Connected after setModel on purpose: slots run in the order they were connected, so the view
    // has already dropped the cell widgets of the old rows when showRowCells runs. The other way
    // round, the new widgets would be discarded straight after being made.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        fitTableHeight();
        showRowCells();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { fitTableHeight(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { fitTableHeight(); });
    auto* placeholderPage = new QWidget(m_stack);
    auto* placeholderLayout = new QVBoxLayout(placeholderPage);
    // Label and button were created under the stack and move to this page here, so that the stack
    // has them as contents of one page.
    m_placeholderLabel->setParent(placeholderPage);
    m_placeholderButton->setParent(placeholderPage);
    m_placeholderLabel->setAlignment(Qt::AlignCenter);
    m_placeholderLabel->setWordWrap(true);
    m_placeholderLabel->setStyleSheet("color: #5f5f5f;");
    AccessibilityIdentifier::set(*m_placeholderLabel, "Search-NoResultsLabel");
    m_placeholderButton->setText(QString::fromStdString(localizedString("Drives", "com.orvane.drives.contextMenu.connect", "Connect")));
    AccessibilityIdentifier::set(*m_placeholderButton, "Search-SearchErrorButton");
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(m_placeholderLabel);
    placeholderLayout->addWidget(m_placeholderButton, 0, Qt::AlignHCenter);
    placeholderLayout->addStretch();
    AccessibilityIdentifier::set(*m_progressPage, "Search-SearchProgressPage");
    (new QVBoxLayout(m_progressPage))->setContentsMargins(0, 0, 0, 0);
    // Watched for resizes, so that eventFilter can replace a skeleton that has become too short
    // for the page.
    m_progressPage->installEventFilter(this);
    // The placeholder page has to be added first: showPlaceholder selects it by index 0, while the
    // other two pages are selected by pointer.
    m_stack->addWidget(placeholderPage);
    m_stack->addWidget(m_progressPage);
    // The table in the pull-to-refresh scroll view, whose bottom side pages: scrolled past the last row
    // while the updater has more, the next page loads under the paging indicator.
    AccessibilityIdentifier::set(*m_scrollView, "Search-ResultsScrollView");
    m_scrollView->setDocument(m_table);
    m_scrollView->setBottomIndicatorView(m_pagingIndicator);
    m_scrollView->setRefreshableSides(RefreshableSide::bottom);
    m_scrollView->viewport()->installEventFilter(this);
    m_stack->addWidget(m_scrollView);
    layout->addWidget(m_stack, 1);

    // Wiring. Callbacks from the model hold a flag that dies with this window.
    std::weak_ptr<bool> alive = m_alive;
    m_viewModel->setAlertHandler([this, alive](const std::string& message, SearchResultsViewModel::AlertKind) {
        if (alive.lock())
            showAlert(message);
    });
    // The text goes into the query builder before submitQuery runs, as submitQuery takes no text
    // and asks the view model whether the query is long enough.
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
        updateQuery(m_field->text().toStdString());
        submitQuery();
    });
    QObject::connect(m_filtersButton, &QPushButton::clicked, this, [this] {
        if (filtersShown())
            hideFilters();
        else
            showFilters();
    });
    QObject::connect(m_placeholderButton, &QPushButton::clicked, this, [this] { reloadLocations(); });
    // Covers clicks that reach the table itself, such as those on the date column. The name in a
    // file cell has its own callback, set in showRowCells.
    QObject::connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // A pull at the bottom counts only while the updater has more pages; otherwise it is refused
    // and no paging starts.
    m_scrollView->setShouldRefresh([this, alive](RefreshableSide sides) {
        return alive.lock() && contains(sides, RefreshableSide::bottom) && m_viewModel->updater()->hasMore();
    });
    m_scrollView->setOnRefresh([this, alive](RefreshableSide) {
        if (alive.lock())
            loadNextPage();
    });
    // Retrying goes through the same method as scrolling. That works because loadNextPage clears
    // m_pageOnItsWay before it shows the failure.
    m_pagingIndicator->setOnRetry([this, alive] {
        if (alive.lock())
            loadNextPage();
    });
    // A drive whose appliance is offline cannot be searched: the choice is refused with the alert.
    m_location->setShouldChooseItem([this](const SearchLocation& location) {
        if (location.drive && location.drive->status() == DriveStatus::hybridOffline) {
            showAlert(SearchStrings::noInternetConnection());
            return false;
        }
        return true;
    });
    // Choosing the location that the query already has changes nothing, so the results and the
    // scroll position stay. For a new one, changeLocation comes before updateResultsState, which
    // reads the location from the query to decide what to show.
    m_location->setOnChosenItem([this](const SearchLocation& location) {
        if (m_viewModel->queryBuilder().location && *m_viewModel->queryBuilder().location == location)
            return;
        m_scrollView->scrollToVisibleTop(0);
        m_viewModel->changeLocation(location);
        endPaging();
        updateResultsState(std::nullopt);
    });
    // The liveness test sits inside the queued block, not outside it, since the window could be
    // destroyed between the notification and the moment the main queue gets to it.
    m_refreshToken = m_dataSource->provider()->refreshNotifier()->registerBlock([this, alive] {
        // The notifier may run on another queue; the window is touched on the main queue only.
        DispatchQueue::main()->async([this, alive] {
            if (alive.lock())
                reloadFromFirstPage();
        });
    });
    reloadLocations();
    updateResultsState(std::nullopt);
}

SearchResultsViewController::~SearchResultsViewController()
{
    // The table asks its model for rows while the widget closes (after this object's members are gone):
    // the model, whose highlight looks at the view model, goes first.
    m_table->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // The tooltip is taken down while the window still exists, and the alert handler is cleared
    // because the view model is shared and may live longer than this window.
    m_tooltips->hide();
    m_refreshToken.reset();
    m_viewModel->setAlertHandler({});
}

// Configures the list again with a fresh provider over the same view model. The face and the
// dropdown's callbacks are left as the constructor set them.
void SearchResultsViewController::setLocationDropdownViewModel(std::shared_ptr<SearchLocationDropdownListViewModel> dropdownViewModel)
{
    m_locationList->configure(std::make_shared<SearchLocationsProvider>(m_viewModel), std::move(dropdownViewModel), ThemeProvider::shared());
}

// Fetches the locations again, reloads the dropdown's list and restores its choice from the query.
// Notify::no is used because the query already holds this location: only the dropdown has to catch
// up. If the query's location is no longer offered, no choice is made.
void SearchResultsViewController::reloadLocations()
{
    m_locations = m_viewModel->locations();
    m_locationList->loadFirstPage();
    for (const auto& location : m_locations)
        if (m_viewModel->queryBuilder().location && *m_viewModel->queryBuilder().location == location)
            m_location->choose(location, Dropdown<SearchLocation>::Notify::no);
    updateResultsState(std::nullopt);
}

void SearchResultsViewController::updateQuery(const std::string& text)
{
    m_location->collapse();
    m_viewModel->queryBuilder().text = text;
    // Writes the field only when it differs. setText moves the cursor to the end and clears the
    // undo history, which would disturb someone typing when the text came from this very field.
    if (m_field->text().toStdString() != text)
        m_field->setText(QString::fromStdString(text));
}

// Once the field is hidden, its Return key can no longer start a search; the text then has to
// arrive through updateQuery and the start through submitQuery.
void SearchResultsViewController::setHostedBySearchBar(bool hosted) { m_field->setVisible(!hosted); }

// A query that is too short returns before anything is touched, so the current results, alert and
// filter panel remain. Otherwise the leftovers of the previous search are cleared first and the
// search starts last.
void SearchResultsViewController::submitQuery()
{
    if (!m_viewModel->isQueryLongEnough())
        return;
    endPaging();
    m_alertLabel->hide();
    hideFilters();
    m_scrollView->scrollToVisibleTop(0);
    m_viewModel->performSearch();
}

// Before the first search of a session the whole query goes back to its starting state; later on,
// the query is kept. A given location is applied last in both cases, so it wins over the starting
// one.
void SearchResultsViewController::resetSearchFilters(const std::optional<SearchLocation>& location)
{
    if (m_viewModel->isFirstSearchInSession()) {
        m_filtersButton->setText(QString::fromStdString(SearchStrings::showFilters(0)));
        m_viewModel->resetQuery();
        if (const auto start = m_viewModel->queryBuilder().location)
            m_location->choose(*start, Dropdown<SearchLocation>::Notify::yes);
        // The handler for a chosen item returns early when the location equals the query's, which
        // is the case for the starting location just chosen. The state is therefore refreshed here
        // directly.
        updateResultsState(std::nullopt);
    }
    if (location)
        m_location->choose(*location, Dropdown<SearchLocation>::Notify::yes);
}

// Creates the panel each time it is opened, from the filters now in the query. m_filters is
// non-null exactly while the panel exists, which makes a second call harmless.
void SearchResultsViewController::showFilters()
{
    if (m_filters)
        return;
    m_filters = HomeWireframe().instantiator().instantiate<SearchFiltersViewController>(m_viewModel->queryBuilder().filters, m_filtersContainer).release();
    std::weak_ptr<bool> alive = m_alive;
    // Each change is stored in the query at once but starts no search. Closing the panel without
    // searching therefore keeps the changed filters, and the button's count reflects them.
    m_filters->onFiltersChanged = [this, alive](const SearchFilters& filters) {
        if (alive.lock())
            m_viewModel->queryBuilder().filters = filters;
    };
    m_filters->onSearchClicked = [this, alive] {
        if (!alive.lock())
            return;
        // The panel is deleted by hideFilters: leave its callback first.
        DispatchQueue::main()->async([this, alive] {
            // Tested a second time because the window may have gone after the block was queued.
            if (!alive.lock())
                return;
            endPaging();
            hideFilters();
            m_viewModel->performSearch();
        });
    };
    m_filtersContainer->layout()->addWidget(m_filters);
    m_filtersContainer->show();
    m_filtersButton->setText(QString::fromStdString(SearchStrings::hideFilters()));
}

// Deletes the panel immediately, so it must not run from inside one of the panel's own callbacks;
// the search callback in showFilters queues it for that reason. The count on the button is read
// from the query, which outlives the panel.
void SearchResultsViewController::hideFilters()
{
    if (!m_filters)
        return;
    delete m_filters;
    m_filters = nullptr;
    m_filtersContainer->hide();
    m_filtersButton->setText(QString::fromStdString(SearchStrings::showFilters(activeSearchFilterCount(m_viewModel->queryBuilder().filters))));
}

// Lets one page request run at a time: m_pageOnItsWay is set here and cleared when the status
// arrives, so repeated pulls or retries in between are ignored. The rows themselves are not added
// here but by reloadFromFirstPage.
void SearchResultsViewController::loadNextPage()
{
    if (m_pageOnItsWay || !m_viewModel->updater()->hasMore())
        return;
    m_pageOnItsWay = true;
    if (m_pagingIndicator->showsError())
        m_pagingIndicator->start();
    // Remembers where the user was when the page was asked for. reloadFromFirstPage takes this
    // value in preference to the scroll bar's position at the time it runs, and clears it, so it
    // serves one reload.
    m_keptScrollPosition = m_scrollView->verticalScrollBar()->value();
    std::weak_ptr<bool> alive = m_alive;
    m_viewModel->loadNextPage([this, alive](const SearchResultsUpdateStatus& status) {
        if (!alive.lock())
            return;
        // Cleared before the outcome is examined. If it were cleared after the failure branch,
        // that branch's return would skip it and "Try again" would do nothing.
        m_pageOnItsWay = false;
        if (status.kind == SearchResultsUpdateStatus::Kind::failed) {
            // The bottom stays refreshing: the failure and its "Try again" stay in sight.
            m_pagingIndicator->setShowsError(true);
            return;
        }
        if (status.kind == SearchResultsUpdateStatus::Kind::succeeded)
            m_table->viewport()->update();
        m_scrollView->endRefreshing(RefreshableSide::bottom);
    });
}

// Reloads the list and puts the scroll position back once the new rows have been measured. The
// position is read before the reload starts, because the model reset and the new table height can
// move the scroll bar.
void SearchResultsViewController::reloadFromFirstPage()
{
    // A further page reloads the whole list; the position the user scrolled to stays.
    int position = m_keptScrollPosition.value_or(m_scrollView->verticalScrollBar()->value());
    m_keptScrollPosition.reset();
    std::weak_ptr<bool> alive = m_alive;
    m_dataSource->reload([this, alive, position](std::optional<Error> error) {
        if (!alive.lock())
            return;
        // The order matters from here on: lay out the rows, set the table's height, update the
        // paging area, fit the content, and then scroll. A scroll bar clamps its value to its
        // range. In a view 400 high, 10 rows give 27 + 550 = 577 and a maximum of 177, so
        // restoring 500 before the range had grown for 20 rows would land on 177 (paging area left
        // aside).
        m_table->doItemsLayout();
        fitTableHeight();
        // The paging area is there while the updater has more; the scroll range follows the table's new
        // height once the layout ran.
        m_scrollView->updateIndicatorAreas();
        m_scrollView->fitContent();
        m_scrollView->verticalScrollBar()->setValue(position);
        updateResultsState(error);
    });
}

// Used when cells are built, so cells that already exist keep the thumbnails they were made with.
void SearchResultsViewController::setThumbnailProvider(std::shared_ptr<OVThumbnailsProvider> provider)
{
    m_thumbnailProvider = std::move(provider);
}

// Puts a file cell and a details cell on each row that holds an entry. Rows without an entry and
// rows that already have a file cell are skipped, so a repeated call creates no duplicates.
void SearchResultsViewController::showRowCells()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto index = m_model->index(row, kPathColumn);
        auto entry = entryAt(row);
        if (!entry || m_table->indexWidget(index))
            continue;
        // Folders get their own kind directly; for files it is derived from the path. Without a
        // thumbnail provider or a drive, the cell falls back to the icon for the file extension.
        const int kind = entry->isFolder() ? MimeType::kFolder : MimeType::kindOfPath(entry->path());
        // A folder shows the folder icon: the thumbnails are for files.
        auto thumbnail = m_thumbnailProvider && entry->drive() && !entry->isFolder()
                             ? m_thumbnailProvider->thumbnail(entry->path(), entry->result().entryId, entry->drive(),
                                                              TransferOrigin::online(), kind)
                             : Thumbnail::mimeIcon(entry->isFolder() ? std::string() : MimeType::fileExtension(entry->path()), kind);
        auto texts = SearchResultCellTexts::make(*entry);
        auto* file = new SearchFileCell(texts.name, entry->match(), texts.folder, thumbnail);
        std::weak_ptr<bool> alive = m_alive;
        // The cells live as long as their rows: a reset deletes them, so a row number stays true.
        file->onNameClicked = [this, alive, row] {
            if (alive.lock())
                openRow(row);
        };
        file->onPathClicked = [this, alive, row] {
            if (alive.lock())
                showRowInFolder(row);
        };
        trackPointerThroughout(*file);
        m_table->setIndexWidget(index, file);
        // Mouse moves go to the innermost widget under the pointer, so the filter is installed on
        // each descendant and on the cell itself. With the cell alone, hovering over a label or
        // button inside it could go unnoticed.
        for (auto* widget : file->findChildren<QWidget*>())
            widget->installEventFilter(this);
        file->installEventFilter(this);

        // The third value hides the share button unless this row is highlighted. The highlight can
        // survive a reload, so a new cell has to start in the matching state; refreshRows keeps it
        // up to date afterwards.
        SearchDetailsCell::Contents owner{texts.ownerFirstName, texts.ownerLastName, row != highlightedRow(), texts.showsOwnerPlaceholder};
        auto* details = new SearchDetailsCell(owner);
        details->onShareClicked = [this, alive, row] {
            if (alive.lock())
                shareRow(row);
        };
        trackPointerThroughout(*details);
        m_table->setIndexWidget(m_model->index(row, kOwnerColumn), details);
        for (auto* widget : details->findChildren<QWidget*>())
            widget->installEventFilter(this);
        details->installEventFilter(this);
    }
}

// Finds the table row by comparing index paths one by one, because the highlight is stored as a
// path. Gives -1 when nothing is highlighted or when the path no longer matches a row, for
// instance after a shorter list was loaded.
int SearchResultsViewController::highlightedRow() const
{
    if (!m_viewModel->highlighted)
        return -1;
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row)
        if (m_dataSource->indexPathForRow(row) == m_viewModel->highlighted)
            return row;
    return -1;
}

// Ignores the request unless results are showing and the row holds an entry. Moving within the
// highlighted row returns early, which spares a repaint for each mouse move.
void SearchResultsViewController::highlightRow(int row)
{
    if (m_state != DisplayState::results || !entryAt(row))
        return;
    auto path = m_dataSource->indexPathForRow(row);
    if (path == m_viewModel->highlighted)
        return;
    // Has to be read before the new path is stored, since highlightedRow answers from the view
    // model. Going from row 2 to row 5 refreshes {2, 5}: row 2 loses its colour and share button,
    // row 5 gains them. With no earlier highlight the pair is {-1, 5}, and refreshRows skips the
    // -1.
    int previous = highlightedRow();
    m_viewModel->highlighted = path;
    refreshRows({previous, row});
}

// The tooltip is hidden even when no row is highlighted, because the location dropdown shows its
// tooltip through the same center.
void SearchResultsViewController::removeHighlight()
{
    m_tooltips->hide();
    if (!m_viewModel->highlighted)
        return;
    int previous = highlightedRow();
    m_viewModel->highlighted.reset();
    refreshRows({previous});
}

// Expects the view model's highlight to be updated already: it compares each given row with the
// current one to show or hide the share button. Rows out of range, including -1, are skipped, as
// are details cells that do not exist.
void SearchResultsViewController::refreshRows(std::initializer_list<int> rows)
{
    const int highlighted = highlightedRow();
    for (int row : rows) {
        if (row < 0 || row >= m_model->rowCount())
            continue;
        static_cast<SearchResultsTableModel*>(m_model)->rowChanged(row);
        if (auto* details = dynamic_cast<SearchDetailsCell*>(m_table->indexWidget(m_model->index(row, kOwnerColumn))))
            details->setShareButtonHidden(row != highlighted);
    }
    m_table->viewport()->update();
}

// A null center is refused because m_tooltips is used elsewhere without a check. The old center
// hides its tooltip before it is replaced, or nothing would be left to take that tooltip down.
void SearchResultsViewController::setTooltipCenter(std::unique_ptr<TooltipCenter> center)
{
    if (!center)
        return;
    m_tooltips->hide();
    m_tooltips = std::move(center);
}

// Watches the progress page, the scroll view's viewport, the dropdown's face, the table's viewport
// and the cell widgets with their children. It returns false on every path, so the watched widgets
// still handle their events and the buttons in the cells keep working.
bool SearchResultsViewController::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Asks for one row more than fits completely, to cover the partial one at the bottom: a page
    // with room for 7 full rows needs 8. A skeleton with enough rows is kept, so shrinking the
    // window does not rebuild it.
    if (widget == m_progressPage && event->type() == QEvent::Resize && m_progressView &&
        static_cast<int>(m_progressView->rows().size()) < m_progressPage->height() / SearchInProgressPlaceholderView::kRowHeight + 1) {
        // The skeleton was made before the window had its size (its rows stay as made): one for the
        // area as it is now takes its place.
        showSearchInProgress();
        return false;
    }
    // The table is at least as tall as this viewport, so its fixed height has to follow the
    // viewport's size.
    if (widget == m_scrollView->viewport() && event->type() == QEvent::Resize) {
        fitTableHeight();
        return false;
    }
    if (widget == &m_location->face()) {
        if (event->type() == QEvent::Enter)
            showLocationTooltip(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress)
            m_tooltips->hide();  // the list opens on a press: no tooltip over it
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        // The position is passed in global coordinates because the watched widgets each have their
        // own; pointerMoved maps it to the widget it needs.
        pointerMoved(*widget, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
        // Qt tells the viewport when the pointer leaves it, not when it moves onto one of its cells.
        if (widget == m_table->viewport())
            removeHighlight();
        break;
    default:
        break;
    }
    return false;
}

// Shows the drive's tooltip when the location is the drive's starting folder, and a path tooltip
// otherwise. Case is folded on both sides: with the start path "/Team", the location "/team" gets
// the drive tooltip and "/Team/Reports" the path one, with the path taken relative to the start. A
// location without a drive gets none.
void SearchResultsViewController::showLocationTooltip(QPoint global)
{
    const auto& location = m_viewModel->queryBuilder().location;
    if (!location || !location->drive)
        return;
    const auto& drive = *location->drive;
    std::unique_ptr<QWidget> tooltip;
    if (Unicode::caseFolded(location->path) == Unicode::caseFolded(drive.cloudStartPath)) {
        auto driveTooltip = TooltipsWireframe().instantiator().instantiate<DriveTooltipViewController>();
        driveTooltip->configure(drive);
        tooltip = std::move(driveTooltip);
    } else {
        auto path = TooltipsWireframe().instantiator().instantiate<PathTooltipViewController>();
        path->configure(drive, DriveRelativePath::relativePath(location->path, drive.cloudStartPath));
        tooltip = std::move(path);
    }
    m_tooltips->setWindow(window());
    m_tooltips->show(std::move(tooltip), window()->mapFromGlobal(global));
}

// Hiding the window may bring no Leave event for the table, so the highlight and tooltip are
// removed here.
void SearchResultsViewController::hideEvent(QHideEvent* event)
{
    removeHighlight();
    QWidget::hideEvent(event);
}

// Handles moves from the table's viewport and from any widget inside a cell, so the row is found
// from the global position, not from the sender. The area below the last row has no entry and
// clears the highlight; it exists because the table is stretched to the view's height.
void SearchResultsViewController::pointerMoved(QWidget& over, QPoint global)
{
    auto* viewport = m_table->viewport();
    if (m_state != DisplayState::results)
        return;
    auto index = m_table->indexAt(viewport->mapFromGlobal(global));
    auto entry = index.isValid() ? entryAt(index.row()) : std::nullopt;
    if (!entry) {
        removeHighlight();
        return;
    }
    highlightRow(index.row());
    // Only the file cell has tooltips: over its folder line where the hit lives, elsewhere who updated it.
    SearchFileCell* file = nullptr;
    // Climbs from the widget under the pointer to the file cell around it and stops at the
    // viewport. For the date and owner columns nothing is found and the method returns with the
    // row highlighted.
    for (QWidget* widget = &over; widget && widget != viewport && !file; widget = widget->parentWidget())
        file = dynamic_cast<SearchFileCell*>(widget);
    if (!file)
        return;
    auto& pathButton = file->pathButton();
    std::unique_ptr<QWidget> tooltip;
    // Decided by the button's rectangle and not by which widget sent the event, so it holds for
    // moves reported by any part of the cell.
    if (pathButton.rect().contains(pathButton.mapFromGlobal(global))) {
        auto path = TooltipsWireframe().instantiator().instantiate<PathTooltipViewController>();
        path->configure(*entry->drive(), entry->path());
        tooltip = std::move(path);
    } else {
        auto updatedBy = TooltipsWireframe().instantiator().instantiate<UpdatedByTooltipViewController>();
        updatedBy->configure(*entry);
        tooltip = std::move(updatedBy);
    }
    m_tooltips->setWindow(window());
    m_tooltips->show(std::move(tooltip), window()->mapFromGlobal(global));
}

// The one place that turns an error, or the lack of one, into the visible page and m_state. Errors
// are judged first; without one, the checks run from the drive through the first search to the row
// count, and the first that applies decides.
void SearchResultsViewController::updateResultsState(const std::optional<Error>& error)
{
    if (error) {
        auto code = SearchError::codeOf(*error);
        // Not a failure: a search is still running, so the skeleton is shown and the long-response
        // timer started. It returns here because the code below cancels that timer.
        if (code == SearchError::Code::alreadyInProgress) {
            removeHighlight();
            m_state = DisplayState::searching;
            showSearchInProgress();
            m_viewModel->startLongResponseTimer();
            return;
        }
        if (code == SearchError::Code::driveIsNotConnected)
            showPlaceholder(SearchStrings::disconnected(), true, DisplayState::driveDisconnected);
        else if (code == SearchError::Code::noDriveSelected && m_viewModel->isFirstSearchInSession())
            showPlaceholder(SearchStrings::enterCharacters(), false, DisplayState::initialHint);
        else
            showPlaceholder(SearchStrings::genericError(), false, DisplayState::searchFailed);
        m_viewModel->cancelLongResponseTimer();
        return;
    }
    const auto& location = m_viewModel->queryBuilder().location;
    // Comes before the first-search check, so a missing or unmounted drive shows the Connect
    // button even when nothing has been searched yet.
    if (!location || !location->drive || !location->drive->mountStatus) {
        showPlaceholder(SearchStrings::disconnected(), true, DisplayState::driveDisconnected);
    } else if (m_viewModel->isFirstSearchInSession()) {
        showPlaceholder(SearchStrings::enterCharacters(), false, DisplayState::initialHint);
        return;
    } else if (m_dataSource->numberOfSections() > 0 && m_dataSource->numberOfRows() > 0) {
        m_state = DisplayState::results;
        // The skeleton is deleted as soon as results show, so no animation keeps running on a
        // hidden page.
        stopSearchInProgress();
        m_stack->setCurrentWidget(m_scrollView);
    } else {
        showPlaceholder(SearchStrings::noResults(), false, DisplayState::noResults);
    }
    m_viewModel->cancelLongResponseTimer();
}

// The button is visible just for states where connecting the drive can help, as chosen by the
// caller. The label's accessibility identifier depends on the state, so errors can be told apart
// from an empty result or a hint.
void SearchResultsViewController::showPlaceholder(const std::string& text, bool showsButton, DisplayState state)
{
    // Highlighting is on only while results are listed.
    removeHighlight();
    m_state = state;
    bool error = state == DisplayState::driveDisconnected || state == DisplayState::searchFailed;
    AccessibilityIdentifier::set(*m_placeholderLabel, error ? "Search-SearchErrorLabel" : "Search-NoResultsLabel");
    m_placeholderLabel->setText(QString::fromStdString(text));
    m_placeholderButton->setVisible(showsButton);
    stopSearchInProgress();
    m_stack->setCurrentIndex(0);
}

void SearchResultsViewController::showSearchInProgress()
{
    // A new search gets rows for the table area as it is now.
    stopSearchInProgress();
    // Sized from the stack and not from the progress page, as a page that is not current may not
    // have its final size yet. A later resize is caught by eventFilter.
    m_progressView = new SearchInProgressPlaceholderView(m_stack->size(), m_progressPage);
    m_progressPage->layout()->addWidget(m_progressView);
    m_stack->setCurrentWidget(m_progressPage);
    m_progressView->startAnimating();
}

void SearchResultsViewController::stopSearchInProgress()
{
    if (!m_progressView)
        return;
    m_progressView->stopAnimating();
    delete m_progressView;
    // Reset to null because eventFilter and this method both take a non-null pointer to mean that
    // a skeleton is showing.
    m_progressView = nullptr;
}

// A failed page leaves the bottom side refreshing with its error in sight, so a new search or
// location has to end that state explicitly.
void SearchResultsViewController::endPaging()
{
    m_scrollView->endRefreshing(RefreshableSide::bottom);
    m_pagingIndicator->stop();
}

// Gives the table the height of all its rows, so that the outer scroll view does the scrolling. In
// a viewport 400 high, 10 rows give 27 + 10 * 55 = 577, while 3 rows give 192 and are raised to
// 400. Without a model it counts no rows.
void SearchResultsViewController::fitTableHeight()
{
    const int rows = m_model ? m_model->rowCount() : 0;
    const int height = kHeaderHeight + rows * static_cast<int>(kRowHeight);
    m_table->setFixedHeight(std::max(height, m_scrollView->viewport()->height()));
}

// The message stays until the next submitQuery with a long enough query hides it.
void SearchResultsViewController::showAlert(const std::string& message)
{
    m_alertLabel->setText(QString::fromStdString(message));
    m_alertLabel->show();
}

// Translates a table row into its entry, or nothing if the row is out of range or is not an item
// row. The section is checked before its items are fetched and the row before it is used as an
// index. The entry is returned as a copy, so callers can hold it across a reload.
std::optional<SearchResultEntry> SearchResultsViewController::entryAt(int row) const
{
    auto path = m_dataSource->indexPathForRow(row);
    if (!path || path->kind != IndexPath::Kind::item || path->section >= m_dataSource->numberOfSections())
        return std::nullopt;
    const auto& items = m_dataSource->items(path->section);
    if (path->row < 0 || path->row >= static_cast<int>(items.size()))
        return std::nullopt;
    return items[static_cast<std::size_t>(path->row)];
}

// Looks the entry up at the time of the click; a row that no longer has one is ignored.
// showRowInFolder and shareRow work the same way.
void SearchResultsViewController::openRow(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return;
    m_viewModel->openResult(*entry, row);
}

void SearchResultsViewController::showRowInFolder(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return;
    m_viewModel->showResultInFolder(*entry, row);
}

void SearchResultsViewController::shareRow(int row)
{
    auto entry = entryAt(row);
    if (!entry)
        return;
    m_viewModel->shareResult(*entry, row);
}
