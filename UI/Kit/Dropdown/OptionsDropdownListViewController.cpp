/*
 * Shows dropdown options in a table and reports the one picked. A provider feeds the data source,
 * OptionsModel adapts that source to the table, and the table's signals come back as row numbers
 * that are resolved to options through the model. Clicks end in the item chooser, while pointer
 * moves end in the popover center. Both are optional, and without them the matching path does
 * nothing. The size hint is computed from the rows the source holds at that moment.
 */
#include "UI/Kit/Dropdown/OptionsDropdownListViewController.h"

#include <algorithm>

#include <QHeaderView>
#include <QIcon>
#include <QTableView>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "UI/Kit/Dropdown/DropdownListTable.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/TooltipsWireframe.h"

namespace {

// A disabled option is neither highlighted nor selectable; the cell's image shows before the title.
class OptionsModel final : public GenericDataSourceModel<DropdownOptionItem> {
public:
    // The base class is initialised first and gets a copy of the pointer; only then is it moved
    // into the member. The model needs its own share of the source: as a child object it is
    // destroyed after the controller's members are gone.
    OptionsModel(std::shared_ptr<GenericDataSource<DropdownOptionItem>> source, double rowHeight,
                 std::function<QIcon(const DropdownOption&)> image, QObject* parent)
        : GenericDataSourceModel(source, rowHeight, parent), m_options(std::move(source)), m_image(std::move(image))
    {
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Without flags the view treats the row as disabled, which also selects the sheet's
        // :disabled colour. A row with no option behind it gets the same treatment.
        auto option = optionAt(index.row());
        if (!option || !option->isEnabled())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            auto option = optionAt(index.row());
            if (!option || !m_image)
                return {};
            QIcon image = m_image(*option);
            // An invalid QVariant tells the delegate that there is no decoration, whereas one
            // holding a null icon would still count as a decoration.
            return image.isNull() ? QVariant() : QVariant(image);
        }
        return GenericDataSourceModel::data(index, role);
    }
    DropdownOptionItem optionAt(int row) const
    {
        // Rows can map to something other than an item, or to no path at all; both give a null
        // option, which callers must check.
        auto path = m_options->indexPathForRow(row);
        if (!path || path->kind != IndexPath::Kind::item)
            return nullptr;
        return m_options->item(*path);
    }

private:
    const std::shared_ptr<GenericDataSource<DropdownOptionItem>> m_options;
    const std::function<QIcon(const DropdownOption&)> m_image;
};

}  // namespace

// Wraps the options as the single section of a fixed provider and uses the default cell, which has
// no image function.
OptionsDropdownListViewController::OptionsDropdownListViewController(std::vector<DropdownOptionItem> options, QWidget* parent)
    : OptionsDropdownListViewController(
          std::make_shared<FixedProvider<DropdownOptionItem>>(FixedProvider<DropdownOptionItem>::Sections{std::move(options)}),
          OptionsDropdownCell{}, parent)
{
}

OptionsDropdownListViewController::OptionsDropdownListViewController(std::shared_ptr<Provider<DropdownOptionItem>> provider,
                                                                     OptionsDropdownCell cell, QWidget* parent)
    : QWidget(parent),
      m_dataSource(std::make_shared<GenericDataSource<DropdownOptionItem>>(std::move(provider), ResultsPage{})),
      m_table(new QTableView(this))
{
    setObjectName("OptionsDropdownList");
    m_dataSource->columnRegistry().registerColumn(
        kColumnIdentifier, [this, identifier = cell.identifier](const DropdownOptionItem& option, const IndexPath& path) {
            // The prefix is read through this on each call, so one set after construction still
            // counts for contents made later. With the prefix "entry" the row at index 2 is named
            // "entry2"; without one, all rows share the cell's identifier.
            const auto name = m_entryAccessibilityPrefix.empty() ? identifier : m_entryAccessibilityPrefix + std::to_string(path.row);
            return CellContents{option ? option->title() : std::string(), std::nullopt, name};
        });
    auto* model = new OptionsModel(m_dataSource, m_rowHeight, std::move(cell.image), this);
    m_table->setModel(model);
    setUpDropdownListTable(*m_table, *this, m_rowHeight);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Regular rows white; the row under the pointer blue with white text; disabled options dimmed.
    m_table->setStyleSheet("QTableView { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                           "QTableView::item { padding-left: 8px; color: #333333; }"
                           "QTableView::item:hover { background: #4297fe; color: #ffffff; }"
                           "QTableView::item:disabled { color: rgba(51, 51, 51, 0.6); }");
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    // Qt emits entered only with mouse tracking on, unless a button is held down.
    connect(m_table, &QTableView::entered, this, [this](const QModelIndex& index) { rowEntered(index.row()); });
    // Comes last, when the column is registered and the model is attached to the table.
    m_dataSource->reload([](std::optional<Error>) {});
}

OptionsDropdownListViewController::~OptionsDropdownListViewController() = default;

DropdownOptionItem OptionsDropdownListViewController::optionAt(int row) const
{
    // The cast relies on the constructor's model staying in place: the table reachable through
    // tableView() must not be given another one.
    return static_cast<OptionsModel*>(m_table->model())->optionAt(row);
}

void OptionsDropdownListViewController::pickRow(int row)
{
    // The enabled check is repeated here because callers can pass a row directly, without going
    // through the view's item flags.
    auto option = optionAt(row);
    if (!option || !option->isEnabled() || !m_itemChooser)
        return;
    m_itemChooser(option);
}

void OptionsDropdownListViewController::setRowHeight(int height)
{
    // The stored height feeds sizeHint and the header sets the real rows, so the two must change
    // together.
    m_rowHeight = height;
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

void OptionsDropdownListViewController::setScrollAlpha(double alpha)
{
    // Only exactly 0 hides the bar; 0.3 and 1 have the same effect.
    m_table->setVerticalScrollBarPolicy(alpha == 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void OptionsDropdownListViewController::update(const DropdownOptionItem& option) { m_chosen = option; }

void OptionsDropdownListViewController::setAccessibility(const std::string& identifier)
{
    AccessibilityIdentifier::set(*m_table, identifier);
}

QSize OptionsDropdownListViewController::sizeHint() const
{
    const int count = m_dataSource->numberOfRows();
    const int rows = std::min(count, m_visibleRowsLimit);
    // A partly shown row tells that the list scrolls.
    const int partRow = m_visibleRowsLimit < count ? m_rowHeight * 2 / 3 : 0;
    int width = 0;
    // Measures all rows, not just the visible ones, so that scrolling cannot bring up a title
    // wider than the list. The table's current font is used, so a font set by a subclass counts
    // too.
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row)
        width = std::max(width, m_table->fontMetrics().horizontalAdvance(m_table->model()->index(row, 0).data().toString()));
    width += 32;  // the cell's padding and the border
    // The pointer reads null once the face is destroyed, and the titles alone then decide. A
    // longest title of 90 gives 122, which a face 200 wide raises to 200.
    if (m_face)
        width = std::max(width, m_face->width());
    return {width, rows * m_rowHeight + partRow + 2};
}

void OptionsDropdownListViewController::rowEntered(int row)
{
    if (!m_popoverCenter)
        return;
    auto option = static_cast<OptionsModel*>(m_table->model())->optionAt(row);
    auto tooltip = option ? option->tooltip() : std::nullopt;
    // Entering a row without an explanation must close the popover left from the previous row.
    if (!tooltip) {
        m_popoverCenter->close();
        return;
    }
    // Works on a copy so that the default edge does not alter the option's own properties.
    auto properties = *tooltip;
    if (!properties.edge)
        properties.edge = PopoverTooltipEdge::right;
    const QModelIndex index = m_table->model()->index(row, 0);
    // visualRect is in viewport coordinates, so the anchor has to be the viewport and not the
    // table.
    m_popoverCenter->showTooltip(TooltipsWireframe().instantiator().instantiate<PopoverTooltipViewController>().release(), *m_table->viewport(), m_table->visualRect(index), properties);
}

void OptionsDropdownListViewController::closePopover()
{
    if (m_popoverCenter)
        m_popoverCenter->close();
}

void OptionsDropdownListViewController::hideEvent(QHideEvent* event)
{
    // A hidden list gets no more row entries, which would otherwise close or replace the popover.
    if (m_popoverCenter)
        m_popoverCenter->close();
    QWidget::hideEvent(event);
}
