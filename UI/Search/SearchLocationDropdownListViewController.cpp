#include "UI/Search/SearchLocationDropdownListViewController.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "Common/CloudPath/CloudPath.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Dropdown/DropdownListTable.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr int kPageLimit = 10;
constexpr int kStatusRole = Qt::UserRole + 10;

std::string statusText(const Drive& drive, const SearchLocationDropdownListViewModel& viewModel)
{
    if (viewModel.connectingDrives.count(drive.driveID()))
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

// The status of a drive row beside its name.
class LocationsModel final : public GenericDataSourceModel<SearchLocation> {
public:
    LocationsModel(std::shared_ptr<GenericDataSource<SearchLocation>> source, std::shared_ptr<SearchLocationDropdownListViewModel> viewModel,
                   QObject* parent)
        : GenericDataSourceModel(source, SearchLocationDropdownListViewController::kRowHeight, parent),
          m_source(std::move(source)), m_viewModel(std::move(viewModel))
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == kStatusRole) {
            auto path = m_source->indexPathForRow(index.row());
            if (!path || path->kind != IndexPath::Kind::item)
                return {};
            const auto& location = m_source->item(*path);
            if (!location.drive || !location.isDriveStart())
                return QString();
            return QString::fromStdString(statusText(*location.drive, *m_viewModel));
        }
        return GenericDataSourceModel::data(index, role);
    }

private:
    const std::shared_ptr<GenericDataSource<SearchLocation>> m_source;
    const std::shared_ptr<SearchLocationDropdownListViewModel> m_viewModel;
};

// The name at the leading edge, the status in grey at the trailing one.
class LocationDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        const QString status = index.data(kStatusRole).toString();
        QStyledItemDelegate::paint(painter, option, index);
        if (status.isEmpty())
            return;
        painter->save();
        const bool hovered = option.state & QStyle::State_MouseOver;
        painter->setPen(hovered ? QColor("#ffffff") : QColor("#8d8d8d"));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, status);
        painter->restore();
    }
};

}  // namespace

SearchLocationDropdownListViewController::SearchLocationDropdownListViewController(QWidget* parent)
    : QWidget(parent), m_table(new QTableView(this)), m_owner(std::make_shared<QPointer<SearchLocationDropdownListViewController>>(this))
{
    setObjectName("SearchLocationDropdownList");
    AccessibilityIdentifier::set(*m_table, "DrivesDropdown-List");
    setUpDropdownListTable(*m_table, *this, kRowHeight);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setItemDelegate(new LocationDelegate(m_table));
    m_table->setStyleSheet("QTableView { background: #ffffff; border: 1px solid #cccccc; border-radius: 3px; }"
                           "QTableView::item { padding-left: 10px; color: #333333; }"
                           "QTableView::item:hover { background: #4297fe; color: #ffffff; }");
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(m_table, &QTableView::entered, this, [this](const QModelIndex& index) { highlight(index.row()); });
    updateHeight();
}

SearchLocationDropdownListViewController::~SearchLocationDropdownListViewController()
{
    *m_owner = nullptr;
    m_refreshToken.reset();
}

void SearchLocationDropdownListViewController::configure(std::shared_ptr<Provider<SearchLocation>> provider,
                                                         std::shared_ptr<SearchLocationDropdownListViewModel> viewModel,
                                                         std::shared_ptr<ThemeProvider> themeProvider)
{
    m_provider = std::move(provider);
    if (viewModel)
        m_viewModel = std::move(viewModel);
    m_themeProvider = std::move(themeProvider);
    m_dataSource = std::make_shared<GenericDataSource<SearchLocation>>(m_provider, ResultsPage{kPageLimit, 0});
    m_dataSource->columnRegistry().registerColumn(kColumnIdentifier, [](const SearchLocation& location, const IndexPath&) {
        const std::string name = !location.drive ? std::string()
                                 : location.isDriveStart() ? location.drive->driveName
                                                           : CloudPath::lastComponent(location.path);
        return CellContents{name, std::nullopt, "DrivesDropdown-CellName"};
    });
    auto* old = m_table->model();
    m_table->setModel(new LocationsModel(m_dataSource, m_viewModel, this));
    delete old;
    loadFirstPage();
}

void SearchLocationDropdownListViewController::loadFirstPage()
{
    if (!m_dataSource)
        return;
    m_dataSource->reload([owner = m_owner](std::optional<Error>) {
        if (auto* list = owner->data())
            list->updateHeight();
    });
}

void SearchLocationDropdownListViewController::setAccessibility(const std::string& identifier)
{
    AccessibilityIdentifier::set(*m_table, identifier);
}

int SearchLocationDropdownListViewController::rowCount() const { return m_dataSource ? m_dataSource->numberOfRows() : 0; }

std::string SearchLocationDropdownListViewController::nameAt(int row) const
{
    return m_table->model() ? m_table->model()->index(row, 0).data().toString().toStdString() : std::string();
}

std::string SearchLocationDropdownListViewController::statusAt(int row) const
{
    return m_table->model() ? m_table->model()->index(row, 0).data(kStatusRole).toString().toStdString() : std::string();
}

void SearchLocationDropdownListViewController::highlight(int row)
{
    if (row == m_viewModel->highlighted)
        return;
    m_viewModel->highlighted = row;
    m_table->viewport()->update();
}

void SearchLocationDropdownListViewController::pickRow(int row)
{
    auto path = m_dataSource ? m_dataSource->indexPathForRow(row) : std::nullopt;
    if (!path || path->kind != IndexPath::Kind::item || !m_itemChooser)
        return;
    m_itemChooser(m_dataSource->item(*path));
}

void SearchLocationDropdownListViewController::updateHeight()
{
    setFixedHeight(std::max(rowCount(), 1) * kRowHeight);
    updateGeometry();
}

QSize SearchLocationDropdownListViewController::sizeHint() const
{
    return {std::max(220, m_face ? m_face->width() : 0), std::max(rowCount(), 1) * kRowHeight};
}

void SearchLocationDropdownListViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadFirstPage();
    if (m_provider && m_provider->refreshNotifier() && !m_refreshToken)
        m_refreshToken = m_provider->refreshNotifier()->registerBlock([owner = m_owner] {
            DispatchQueue::main()->async([owner] {
                if (auto* list = owner->data())
                    list->loadFirstPage();
            });
        });
}

void SearchLocationDropdownListViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refreshToken.reset();
    highlight(-1);
}

bool SearchLocationDropdownListViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Leave)
        highlight(-1);
    return QWidget::eventFilter(watched, event);
}
