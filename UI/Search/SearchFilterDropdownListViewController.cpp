/*
 * Fills a dropdown's table with the values of a provider and hands the clicked one to
 * m_itemChooser. configure builds the data source and its model, and until it is called the list
 * is empty; each showing and each refresh notice then reloads the first page, and updateHeight
 * fits the list to its rows. The table's rows include the thin group lines, so a row is turned
 * into an index path before its value is used. The reload and refresh callbacks reach the list
 * through m_owner, which the destructor empties.
 */
#include "UI/Search/SearchFilterDropdownListViewController.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Dropdown/DropdownListTable.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr int kPageLimit = 10;

// An unmarked row still gets a transparent image; with none its title would start further left
// than the marked one.
QPixmap markImage(bool marked)
{
    QPixmap image(12, 12);
    image.fill(Qt::transparent);
    if (marked) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor("#0a6ed1"), 1.8));
        painter.drawPolyline(QPolygonF({QPointF(2, 6.5), QPointF(5, 9.5), QPointF(10.5, 3)}));
    }
    return image;
}

// The chosen value's row carries the mark; the other rows an empty place of the same size.
class FiltersModel final : public GenericDataSourceModel<SearchFilterPtr> {
public:
    // The base is built before the members, so it is given source while that is still set; the
    // move into m_source comes after.
    FiltersModel(std::shared_ptr<GenericDataSource<SearchFilterPtr>> source, std::shared_ptr<SearchFilterDropdownListViewModel> viewModel,
                 QObject* parent)
        : GenericDataSourceModel(source, SearchFilterDropdownListViewController::kRowHeight, parent),
          m_source(std::move(source)), m_viewModel(std::move(viewModel))
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            auto path = m_source->indexPathForRow(index.row());
            if (!path || path->kind != IndexPath::Kind::item)
                return {};
            return markImage(isMarked(*path));
        }
        return GenericDataSourceModel::data(index, role);
    }
    // A group line has no flags, so the style sheet's !enabled rule greys it and the hover rule
    // passes it by.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        auto path = m_source->indexPathForRow(index.row());
        return path && path->kind == IndexPath::Kind::item ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    // Compares by isEqual and not by pointer, so an equal value loaded anew still carries the
    // mark. With nothing selected no row is marked.
    bool isMarked(const IndexPath& path) const
    {
        const auto& value = m_source->item(path);
        return m_viewModel->selected && value && m_viewModel->selected->isEqual(*value);
    }

private:
    const std::shared_ptr<GenericDataSource<SearchFilterPtr>> m_source;
    const std::shared_ptr<SearchFilterDropdownListViewModel> m_viewModel;
};

}  // namespace

SearchFilterDropdownListViewController::SearchFilterDropdownListViewController(QWidget* parent)
    : QWidget(parent), m_table(new QTableView(this)), m_owner(std::make_shared<QPointer<SearchFilterDropdownListViewController>>(this))
{
    setObjectName("SearchFilterDropdownList");
    // Rows of two heights (values and the group lines): the model sizes each.
    setUpDropdownListTable(*m_table, *this, 0);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // White rows in the face's grey border, group lines grey, the row under the pointer blue with white text.
    m_table->setStyleSheet("QTableView { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                           "QTableView::item { padding-left: 8px; color: #333333; }"
                           "QTableView::item:!enabled { background: #e5e5e5; }"
                           "QTableView::item:hover:enabled { background: #4297fe; color: #ffffff; }");
    // Leave events for the rows go to the viewport, not to this widget, so eventFilter watches for
    // them there.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(m_table, &QTableView::entered, this, [this](const QModelIndex& index) { highlight(index.row()); });
    updateHeight();
}

// m_owner is emptied here because the QPointer would clear itself only in the base destructor,
// after this class's members are gone. A reload or a queued refresh that ends later then finds
// null and does nothing.
SearchFilterDropdownListViewController::~SearchFilterDropdownListViewController()
{
    *m_owner = nullptr;
    m_refreshToken.reset();
}

void SearchFilterDropdownListViewController::configure(std::shared_ptr<Provider<SearchFilterPtr>> provider,
                                                       std::shared_ptr<SearchFilterDropdownListViewModel> viewModel,
                                                       std::shared_ptr<ThemeProvider> themeProvider)
{
    m_provider = std::move(provider);
    // Null keeps the view model in place.
    if (viewModel)
        m_viewModel = std::move(viewModel);
    m_themeProvider = std::move(themeProvider);
    m_dataSource = std::make_shared<GenericDataSource<SearchFilterPtr>>(m_provider, ResultsPage{kPageLimit, 0});
    m_dataSource->columnRegistry().registerColumn(kColumnIdentifier, [](const SearchFilterPtr& filter, const IndexPath&) {
        return CellContents{filter ? filter->title() : std::string(), std::nullopt, "SearchFilterDropdownCell"};
    });
    m_dataSource->columnRegistry().registerSectionHeader([](int, const std::vector<SearchFilterPtr>&) {
        return CellContents{std::string(), std::nullopt, "SearchFilterHeaderCell"};
    });
    // A line of 1 before every group after the first; the first group has no header row.
    m_dataSource->setHeightSpecifier([](int section, const std::vector<SearchFilterPtr>&) { return section == 0 ? 0.0 : 1.0; });
    // A view does not own its model, so the old one is deleted by hand, after the table has let go
    // of it.
    auto* old = m_table->model();
    m_table->setModel(new FiltersModel(m_dataSource, m_viewModel, this));
    delete old;
    if (m_provider && m_provider->refreshNotifier())
        m_refreshToken = m_provider->refreshNotifier()->registerBlock([owner = m_owner] {
            // Widgets may be used only on the main queue, so the list is looked up there and not
            // in the notifier's block.
            DispatchQueue::main()->async([owner] {
                if (auto* list = owner->data())
                    list->loadFirstPage();
            });
        });
    loadFirstPage();
}

void SearchFilterDropdownListViewController::loadFirstPage()
{
    if (!m_dataSource)
        return;
    // The error is not looked at: the height is fitted to the rows there are, also after a failed
    // reload.
    m_dataSource->reload([owner = m_owner](std::optional<Error>) {
        if (auto* list = owner->data())
            list->updateHeight();
    });
}

void SearchFilterDropdownListViewController::update(const SearchFilterPtr& selected)
{
    m_viewModel->selected = selected;
    // The model works out the mark each time a row is painted, so a repaint is enough and no
    // reload is needed.
    m_table->viewport()->update();
}

void SearchFilterDropdownListViewController::setAccessibility(const std::string& identifier)
{
    AccessibilityIdentifier::set(*m_table, identifier);
}

int SearchFilterDropdownListViewController::rowCount() const { return m_dataSource ? m_dataSource->numberOfRows() : 0; }

bool SearchFilterDropdownListViewController::isMarked(int row) const
{
    auto path = m_dataSource ? m_dataSource->indexPathForRow(row) : std::nullopt;
    // The cast holds because configure sets the data source and a FiltersModel together, and
    // without a data source the path is empty.
    return path && path->kind == IndexPath::Kind::item && static_cast<FiltersModel*>(m_table->model())->isMarked(*path);
}

// A row of -1 stands for none.
void SearchFilterDropdownListViewController::highlight(int row)
{
    if (row == m_viewModel->highlighted)
        return;
    m_viewModel->highlighted = row;
    m_table->viewport()->update();
}

void SearchFilterDropdownListViewController::pickRow(int row)
{
    // With three values in the first group, row 3 is the line before the second group and is
    // ignored.
    auto path = m_dataSource ? m_dataSource->indexPathForRow(row) : std::nullopt;
    if (!path || path->kind != IndexPath::Kind::item || !m_itemChooser)
        return;
    m_itemChooser(m_dataSource->item(*path));
}

double SearchFilterDropdownListViewController::listHeight() const
{
    const int rows = rowCount();
    // 64/3 is two thirds of a row of 32: a list with more than kVisibleRows rows is about 21
    // taller than one that just fits.
    return std::min(rows, kVisibleRows) * kRowHeight + (rows > kVisibleRows ? 64.0 / 3.0 : 0.0);
}

void SearchFilterDropdownListViewController::updateHeight()
{
    // Value rows of 32, group lines of 1.
    for (int row = 0; row < rowCount(); ++row)
        m_table->setRowHeight(row, static_cast<int>(m_dataSource->heightOfRow(row, kRowHeight)));
    setFixedHeight(static_cast<int>(std::lround(listHeight())));
    updateGeometry();
}

QSize SearchFilterDropdownListViewController::sizeHint() const
{
    // At least 160 and never narrower than the face: a face of 110 gives 160, one of 240 gives
    // 240.
    const int width = std::max(160, m_face ? m_face->width() : 0);
    return {width, static_cast<int>(std::lround(listHeight()))};
}

void SearchFilterDropdownListViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadFirstPage();
}

void SearchFilterDropdownListViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Otherwise the next opening would begin with the last row still highlighted.
    highlight(-1);
}

bool SearchFilterDropdownListViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Leave)
        highlight(-1);
    return QWidget::eventFilter(watched, event);
}
