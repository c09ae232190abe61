/*
 * Builds and drives the page that lists a drive's hosts and tells how fresh the list is. A
 * provider notification hops to the main queue and reloads the data source; the loaded entries go
 * to m_hosts, the rows are made again, and updateUI picks what is visible from the view model's
 * refresh status. Hover filters and menu actions keep a row number and look the entry up in
 * m_hosts when they fire, so a row that is gone is ignored. Callbacks given to the notifier, data
 * source and view model hold the page through a QPointer.
 */
#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/HostRowModels.h"
#include "Components/AdvancedSettings/RowLookup.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/TableRowStyleDelegate.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/Advanced/ConnectionDetailsFlowController.h"
#include "UI/Settings/Advanced/HostCells.h"

namespace {

// Tells when the pointer enters and leaves the watched widget, and when its plain tooltip is due; a
// handler that answers true took the pointer's tooltip over (the plain one is not shown). The filter is
// the widget's child.
class HoverFilter final : public QObject {
public:
    HoverFilter(QObject* parent, std::function<bool(QEvent::Type)> onHover) : QObject(parent), m_onHover(std::move(onHover)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::ToolTip)
            return false;
        const bool handled = m_onHover(type);
        // Enter and Leave pass on whatever the handler answers, so the widget still gets its own
        // hover events. Only a ToolTip event that the handler claimed is swallowed.
        return type == QEvent::ToolTip && handled;
    }

private:
    const std::function<bool(QEvent::Type)> m_onHover;
};

// The columns in table order with their widths in points; the host takes what the others leave.
struct ColumnSetup {
    const char* identifier;
    int width;
};
// The position in this array is the table's column number: configureTableView sets the widths by
// it and placeCells hands over the identifiers in this order. The 260 of the host column is only a
// starting width, because that column is stretched; the fixed ones take 10 + 127 + 124 + 7 = 268.
constexpr ColumnSetup kColumns[] = {
    {"leftMarginColumn", 10}, {"hostnameColumn", 260}, {"statusColumn", 127}, {"latencyColumn", 124}, {"rightMarginColumn", 7}};

std::vector<std::string> columnIdentifiers()
{
    std::vector<std::string> identifiers;
    for (const auto& column : kColumns)
        identifiers.emplace_back(column.identifier);
    return identifiers;
}

// A provider of no hosts, for a page made without one.
class NoHosts final : public Provider<HostEntry> {
public:
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // Answers within the call itself and without an error.
    void load(const ResultsPage&, Completion completion) override { completion({{}}, std::nullopt); }

private:
    // Nothing in this class fires it, but it has to exist: the page registers on its provider's
    // notifier without a null check.
    const std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

// A placeholder's message under an optional indicator, centred.
QLabel* placeholderLabel(QWidget& placeholder, const std::string& text, const char* outlet, QWidget* indicator = nullptr)
{
    auto* label = new QLabel(QString::fromStdString(text), &placeholder);
    label->setTextFormat(Qt::PlainText);
    ThemeStyles::setOutlet(*label, outlet);
    auto* layout = new QVBoxLayout(&placeholder);
    // The stretches above and below share the spare height equally, which centres the content
    // vertically.
    layout->addStretch();
    if (indicator)
        layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
    return label;
}

}  // namespace

ConnectionDetailsViewController::ConnectionDetailsViewController(std::shared_ptr<Provider<HostEntry>> hostsProvider,
                                                                 std::shared_ptr<ConnectionDetailsViewModel> viewModel, QWidget* parent)
    : GenericViewController(parent),
      m_provider(hostsProvider ? std::move(hostsProvider) : std::make_shared<NoHosts>()),
      m_viewModel(std::move(viewModel)),
      m_dataSource(std::make_shared<GenericDataSource<HostEntry>>(m_provider, ResultsPage{10, 0})),
      m_infoLabel(new QLabel(this)),
      m_refreshStatusLabel(new QLabel(this)),
      m_banner(new QLabel(this)),
      m_progressPlaceholder(new QWidget(this)),
      m_progressIndicator(new QProgressBar(m_progressPlaceholder)),
      m_noConnectionPlaceholder(new QWidget(this)),
      m_timer(new QTimer(this))
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "Page"));
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    for (auto* label : {m_infoLabel, m_refreshStatusLabel})
        label->setTextFormat(Qt::PlainText);

    // The title bar: the drive's name over the explanation and the status line, and "Refresh All".
    auto* header = new QWidget(this);
    auto* title = new QLabel(header);
    // As plain text, angle brackets in a drive's name appear as typed instead of being read as
    // markup.
    title->setTextFormat(Qt::PlainText);
    auto* action = new GenericActionButton(QString(), header);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(m_infoLabel);
    titles->addWidget(m_refreshStatusLabel);
    titles->addStretch();
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the spare width to the titles and so keeps the button at the far edge.
    headerLayout->addLayout(titles, 1);
    headerLayout->addWidget(action, 0, Qt::AlignTop);
    // setTexts, applyTheme and updateUI reach the title and the button through the base screen's
    // accessors, so both have to be registered before updateUI runs at the end of this
    // constructor.
    setHeaderView(header);
    setTitleLabel(title);
    setActionButton(action);

    // The columns' texts (what the table model reads) and the cells each column shows.
    auto& columns = m_dataSource->columnRegistry();
    columns.registerMarginColumn("leftMarginColumn");
    QPointer<ConnectionDetailsViewController> weakSelf(this);
    // The column callbacks share ownership of the view model, so they do not depend on the page
    // being alive.
    auto model = m_viewModel;
    // The text columns and the cells below call the same HostRowModels functions, which keeps what
    // the table model reports in step with what the cell shows.
    columns.registerColumn("hostnameColumn", [model](const HostEntry& entry, const IndexPath&) {
        return CellContents{HostRowModels::hostCell(entry, *model).name, std::nullopt, "HostCell-Title"};
    });
    columns.registerColumn("statusColumn", [model](const HostEntry& entry, const IndexPath&) {
        return CellContents{HostRowModels::statusCell(entry, *model).text, std::nullopt, "HostStatusCell-Status"};
    });
    columns.registerColumn("latencyColumn", [](const HostEntry& entry, const IndexPath&) {
        return CellContents{HostRowModels::latencyText(entry), std::nullopt, "HostLatencyCell-Latency"};
    });
    columns.registerMarginColumn("rightMarginColumn");

    // Each descriptor takes two callbacks: the first styles the cell and is also given its view
    // model, the second prepares the cell and gets only its index path.
    auto hostCell = CellDescriptor<HostCellViewModel>::make<HostCell>(
        [](HostCell& cell, const HostCellViewModel&, const IndexPath&) {
            ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("hostnameCellStyle"), cell);
        },
        [](HostCell& cell, const IndexPath&) { cell.setAttribute(Qt::WA_TranslucentBackground); });
    auto statusCell = CellDescriptor<HostStatusCellViewModel>::make<HostStatusCell>(
        [](HostStatusCell& cell, const HostStatusCellViewModel& status, const IndexPath&) {
            ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle(HostStatusCell::styleMember(status)), cell);
        },
        [weakSelf](HostStatusCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            // The info icon tells what troubles the host while the pointer rests on it.
            auto entry = weakSelf ? rowItem(weakSelf->m_hosts, indexPath.flatRow) : std::nullopt;
            // With a flow, its popover tooltip takes the plain tooltip's place.
            auto* icon = cell.infoImageView();
            // The filter keeps the row number rather than the entry, so an Enter looks up the host
            // that stands in the row at that moment. The raw icon pointer holds because the filter
            // is the icon's child and dies with it.
            icon->installEventFilter(new HoverFilter(icon, [weakSelf, icon, row = indexPath.flatRow](QEvent::Type type) {
                // The flow is looked up anew on each event. If it is gone or was never set, false
                // lets the icon's plain tooltip appear.
                auto flow = weakSelf ? weakSelf->m_flowDelegate.lock() : nullptr;
                if (!flow)
                    return false;
                // Leave closes the popover, and Enter opens it if the row still holds a host.
                // ToolTip does neither but is claimed all the same, which keeps the plain text
                // from appearing beside the popover.
                if (type == QEvent::Leave)
                    flow->hideTooltip();
                else if (auto host = type == QEvent::Enter ? rowItem(weakSelf->m_hosts, row) : std::nullopt)
                    flow->showTooltip(*host, *icon);
                return true;
            }));
            // Set whether or not there is a flow, because the filter decides only at hover time
            // which of the two tooltips is shown. A title and a message become two lines; without
            // a title the message stands alone.
            if (auto tooltip = entry ? HostRowModels::tooltip(*entry) : std::nullopt)
                icon->setToolTip(QString::fromStdString(tooltip->title.empty() ? tooltip->message : tooltip->title + "\n" + tooltip->message));
        });
    auto latencyCell = CellDescriptor<std::optional<std::int64_t>>::make<HostLatencyCell>(
        [](HostLatencyCell& cell, const std::optional<std::int64_t>&, const IndexPath&) {
            ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("hostnameLatencyCellStyle"), cell);
        },
        [weakSelf](HostLatencyCell& cell, const IndexPath& indexPath) {
            cell.setAttribute(Qt::WA_TranslucentBackground);
            auto* more = cell.moreButton();
            // With the cell as context, the connection ends when the cell is destroyed, so the
            // captured button is not used after its cell.
            QObject::connect(more, &QAbstractButton::clicked, &cell, [weakSelf, more, row = indexPath.flatRow] {
                // popup returns at once, so the menu has to live beyond this handler; contextMenu
                // keeps it in m_menu. It opens at the button's top left corner.
                if (auto* menu = weakSelf ? weakSelf->contextMenu(row) : nullptr)
                    menu->popup(more->mapToGlobal(QPoint(0, 0)));
            });
        });
    // The names have to match those in kColumns, since placeCells passes that list to m_cells.
    m_cells.registerMargin("leftMarginColumn");
    m_cells.registerMargin("rightMarginColumn");
    m_cells.registerColumn<HostCellViewModel>("hostnameColumn", hostCell,
                                              [model](const HostEntry& entry, const IndexPath&) { return HostRowModels::hostCell(entry, *model); });
    m_cells.registerColumn<HostStatusCellViewModel>(
        "statusColumn", statusCell, [model](const HostEntry& entry, const IndexPath&) { return HostRowModels::statusCell(entry, *model); });
    m_cells.registerColumn<std::optional<std::int64_t>>("latencyColumn", latencyCell,
                                                        [](const HostEntry& entry, const IndexPath&) { return HostRowModels::latency(entry); });

    m_model = new TitledColumnsDataSourceModel<HostEntry>(m_dataSource, kRowHeight,
                                                        {{"hostnameColumn", &AdvancedStrings::hostnameColumn},
                                                         {"statusColumn", &AdvancedStrings::statusColumn},
                                                         {"latencyColumn", &AdvancedStrings::latencyColumn}},
                                                        this);
    // The callback captures the page without a guard, which is why the destructor takes the reload
    // hook off the table.
    auto* table = installTableView(kOwner, m_model, [this] { placeCells(); });
    setThemeProvider(ThemeProvider::shared());

    m_progressIndicator->setRange(0, 0);  // spins while shown
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedWidth(160);
    AccessibilityIdentifier::set(*m_progressIndicator, "ConnectionDetailsProgress-Message");
    m_progressLabel = placeholderLabel(*m_progressPlaceholder, AdvancedStrings::updating(), "progressLabel", m_progressIndicator);
    m_noConnectionLabel = placeholderLabel(*m_noConnectionPlaceholder, AdvancedStrings::noNetwork(), "noConnectionLabel");
    AccessibilityIdentifier::set(*m_noConnectionLabel, "NoConnectionView-Message");

    // The 70-point title bar brings its own room above the table; the four rows of a drive's usual hosts
    // fit under it without scrolling.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 8);
    layout->addWidget(header);
    layout->addWidget(m_banner);
    // The table and the two placeholders have the same stretch. updateUI shows at most one of them
    // at a time and a hidden widget takes no room in the layout, so the visible one fills the
    // space under the header.
    layout->addWidget(table, 1);
    layout->addWidget(m_progressPlaceholder, 1);
    layout->addWidget(m_noConnectionPlaceholder, 1);

    // The look the theme gives before the first appearance too (the screen applies it again then).
    const auto& theme = ThemeProvider::shared()->currentTheme();
    ThemeStyles::apply(*theme.compoundStyle("connectionDetailsProgressViewStyle"), *m_progressPlaceholder);
    ThemeStyles::apply(*theme.compoundStyle("noConnectionViewStyle"), *m_noConnectionPlaceholder);
    ThemeStyles::apply(*theme.textStyle("connectionDetailsUpdatedLabelStyle"), *m_infoLabel);

    // The 60 seconds become 60000 milliseconds. A tick only runs updateUI, so that a relative time
    // in the status line moves on; it does not load the hosts again. The timer runs between
    // viewWillAppear and viewWillDisappear.
    m_timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kStatusLineRefresh));
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { updateUI(); });

    // The page is checked only once the inner block runs on the main queue, because it can be
    // destroyed between the notification and that moment.
    m_refreshToken = m_provider->refreshNotifier()->registerBlock([weakSelf] {
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->reloadHosts();
        });
    });
    // The load may finish later, so updateUI follows directly to bring the visible views in line
    // with the current status without waiting for the hosts.
    reloadHosts();
    updateUI();
}

// The table is a child widget, deleted by the base class only after this class's own members are
// gone. Whatever in it points back here is therefore cut first: the menu delegate, the reload
// hook, the row delegate's callback and the model's connections to this page.
ConnectionDetailsViewController::~ConnectionDetailsViewController()
{
    tableView().setContextMenuDelegate(nullptr);
    tableView().setReloadHook(nullptr);
    // The cast gives null if the table does not carry the delegate that configureTableView
    // installs, and then there is nothing to detach.
    if (auto* delegate = dynamic_cast<TableRowStyleDelegate*>(tableView().itemDelegate()))
        delegate->detach();
    disconnect(m_model, nullptr, this, nullptr);
}

std::string ConnectionDetailsViewController::tabTitle() { return AdvancedStrings::connectionDetails(); }

void ConnectionDetailsViewController::setTexts()
{
    titleLabel()->setText(QString::fromStdString(m_viewModel->drive().driveName));
    m_infoLabel->setText(QString::fromStdString(AdvancedStrings::info()));
    actionButton()->setText(QString::fromStdString(AdvancedStrings::refreshAll()));
}

void ConnectionDetailsViewController::setAccessibilityIdentifiers()
{
    GenericViewController::setAccessibilityIdentifiers();
    AccessibilityIdentifier::set(*m_refreshStatusLabel, "HostView-UpdatedLabel");
    AccessibilityIdentifier::set(*m_infoLabel, "HostView-InfoLabel");
}

void ConnectionDetailsViewController::configureTableView()
{
    GenericViewController::configureTableView();
    auto& table = tableView();
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setFocusPolicy(Qt::NoFocus);
    QPointer<ConnectionDetailsViewController> weakSelf(this);
    // The delegate asks for the highlighted row through this callback, so a change of
    // m_highlighted needs only a repaint of the rows concerned. An empty optional compares unequal
    // to any row, row 0 included.
    table.setItemDelegate(new TableRowStyleDelegate([weakSelf](int row) { return weakSelf && weakSelf->m_highlighted == row; }, &table));
    auto* header = headerCell();
    // The last section is the 7-point right margin; stretching it would take spare width away from
    // the host column.
    header->setStretchLastSection(false);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        table.setColumnWidth(column, kColumns[column].width);
        // The string_view compares the characters; comparing the two bare pointers would compare
        // addresses.
        const bool host = std::string_view(kColumns[column].identifier) == "hostnameColumn";
        header->setSectionResizeMode(column, host ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->aligned(column, Qt::AlignLeft);
    }
    // A secondary click on a row gets its menu through menuForRow. The table keeps a pointer to
    // this page from here on, until the destructor resets it.
    table.setContextMenuDelegate(this);
    placeCells();
}

void ConnectionDetailsViewController::applyTheme(const Theme& theme)
{
    GenericViewController::applyTheme(theme);
    ThemeStyles::apply(*theme.textStyle("connectionDetailsTitleLabelStyle"), *titleLabel());
    ThemeStyles::apply(*theme.textStyle("connectionDetailsUpdatedLabelStyle"), *m_infoLabel);
    ThemeStyles::apply(*theme.compoundStyle("connectionDetailsProgressViewStyle"), *m_progressPlaceholder);
    ThemeStyles::apply(*theme.compoundStyle("noConnectionViewStyle"), *m_noConnectionPlaceholder);
    // The status line's style depends on the refresh status, so it is left to updateUI, which
    // takes it from the provider's current theme.
    updateUI();
}

void ConnectionDetailsViewController::viewWillAppear()
{
    GenericViewController::viewWillAppear();
    // The timer stood still while the page was hidden and its first tick is a full interval away,
    // so the status line is brought up to date here.
    updateUI();
    m_timer->start();
    setEnableHighlighting(true);
    setHighlightTracking(true);
}

void ConnectionDetailsViewController::viewWillDisappear()
{
    m_timer->stop();
    GenericViewController::viewWillDisappear();
}

void ConnectionDetailsViewController::actionButtonClicked()
{
    m_viewModel->refresh();
    // If the refresh has already put the status in progress, this disables the button and brings
    // up the spinning placeholder at once.
    updateUI();
}

void ConnectionDetailsViewController::reloadHosts()
{
    QPointer<ConnectionDetailsViewController> weakSelf(this);
    // hostsDidLoad runs whether or not the load reports an error, and takes what the data source
    // holds by then.
    m_dataSource->reload([weakSelf](std::optional<Error>) {
        if (weakSelf)
            weakSelf->hostsDidLoad();
    });
}

void ConnectionDetailsViewController::hostsDidLoad()
{
    // Only section 0 is taken, so a flat row number is at the same time an index into m_hosts.
    // Without any section the list becomes empty instead of asking for one that does not exist.
    m_hosts = m_dataSource->numberOfSections() > 0 ? m_dataSource->items(0) : std::vector<HostEntry>();
    // m_hosts has to be replaced before this: the status cells look their tooltip up in it by row
    // and would otherwise describe hosts of the previous list.
    reloadTable();
    // Has to come before updateUI, which reads the status this call updates.
    m_viewModel->updateRefreshStatus();
    updateUI();
}

void ConnectionDetailsViewController::reloadTable()
{
    // The rows' cells are made anew from the entries and the view model's connection states.
    tableView().reloadData();
}

void ConnectionDetailsViewController::placeCells()
{
    // Nothing is placed until the base screen's view is loaded; configureTableView calls this
    // method too, for the rows present by then.
    if (!isViewLoaded())
        return;
    auto& table = tableView();
    for (int row = 0; row < m_dataSource->numberOfRows(); ++row)
        table.setRowHeight(row, static_cast<int>(m_dataSource->heightOfRow(row, kRowHeight)));
    m_cells.place(table, *m_dataSource, columnIdentifiers());
}

// Derives all visibility from the status kind, so it can be called at any time and repeatedly. In
// progress shows the spinner and hides the status line, no connection shows its placeholder, and
// refreshed or failed shows the table.
void ConnectionDetailsViewController::updateUI()
{
    const auto& status = m_viewModel->refreshStatus();
    const bool inProgress = status.kind == RefreshStatus::Kind::inProgress;
    m_refreshStatusLabel->setText(QString::fromStdString(m_viewModel->refreshStatusText()));
    // The other kinds get an empty tooltip, so that the time of an earlier refresh does not
    // linger.
    m_refreshStatusLabel->setToolTip(status.kind == RefreshStatus::Kind::refreshed || status.kind == RefreshStatus::Kind::noConnection
                                         ? QString::fromStdString(TimestampTooltipFormatter::string(status.date, std::chrono::system_clock::now()))
                                         : QString());
    m_refreshStatusLabel->setVisible(!inProgress);
    const auto& theme = ThemeProvider::shared()->currentTheme();
    ThemeStyles::apply(*theme.textStyle(status.kind == RefreshStatus::Kind::failed ? "connectionDetailsFailedLabelStyle"
                                                                                   : "connectionDetailsUpdatedLabelStyle"),
                       *m_refreshStatusLabel);
    // A single connecting host blocks the button as well, so each change of a connection state has
    // to be followed by updateUI; connectRow does this at the start and in its completion.
    actionButton()->setEnabled(!inProgress && !m_viewModel->isAnyHostConnecting());
    m_progressPlaceholder->setVisible(inProgress);
    m_noConnectionPlaceholder->setVisible(status.kind == RefreshStatus::Kind::noConnection);
    // A failed refresh keeps the table in view; the failure is told by the status line's text and
    // style.
    const bool listed = status.kind == RefreshStatus::Kind::refreshed || status.kind == RefreshStatus::Kind::failed;
    tableView().setVisible(listed);
    // The column titles show with the rows (a header made while its table was hidden stays hidden).
    if (auto* header = headerCell())
        header->setVisible(listed);
}

void ConnectionDetailsViewController::highlightRow(const IndexPath& indexPath)
{
    auto previous = m_highlighted;
    // Pointer moves within the highlighted row end here without a repaint.
    if (previous == indexPath.flatRow)
        return;
    // Changed before the repaints, because the row delegate reads it. Going from row 1 to row 2
    // sets it to 2 and then repaints row 1, which loses the highlight, and row 2, which gains it.
    m_highlighted = indexPath.flatRow;
    if (previous)
        repaintRow(*previous);
    repaintRow(indexPath.flatRow);
}

void ConnectionDetailsViewController::removeHighlight()
{
    // The number is copied first, since reset clears it and the repaint still needs it.
    auto previous = m_highlighted;
    if (!previous)
        return;
    m_highlighted.reset();
    repaintRow(*previous);
}


std::unique_ptr<QMenu> ConnectionDetailsViewController::menuForRow(GenericTableView&, const IndexPath& indexPath)
{
    // The caller owns this menu; m_menu is not touched, unlike in contextMenu.
    return makeMenu(indexPath.flatRow);
}

// Makes the menu for the more button and keeps it in m_menu. The page stays its owner, and the
// returned pointer is good until a later call replaces the menu.
QMenu* ConnectionDetailsViewController::contextMenu(int row)
{
    auto menu = makeMenu(row);
    if (!menu)
        return nullptr;
    // Deletion is deferred to the event loop, as the previous menu may still be on the call stack.
    // A row without an entry has returned above and leaves that menu in place.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu.release();
    return m_menu;
}

std::unique_ptr<QMenu> ConnectionDetailsViewController::makeMenu(int row)
{
    auto entry = rowItem(m_hosts, row);
    if (!entry)
        return nullptr;
    // The menu has the page as parent as well as a unique_ptr. That does not delete it twice: a
    // QObject destroyed first removes itself from its parent's children.
    auto menu = std::make_unique<QMenu>(this);
    AccessibilityIdentifier::set(*menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    for (const auto& item : HostRowModels::menu(*entry, *m_viewModel)) {
        auto* action = menu->addAction(QString::fromStdString(item.title));
        action->setEnabled(item.enabled);
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        // Any item that is not connect is treated as copying, in the object name and in the
        // handler alike, so a further kind of action needs its own branch here.
        const bool connect = item.action == HostRowMenuItem::Action::connect;
        action->setObjectName(QString::fromStdString(AccessibilityIdentifier::make(kOwner, connect ? "Menu-Connect" : "Menu-CopyHostname")));
        QObject::connect(action, &QAction::triggered, this, [this, row, connect] {
            if (connect)
                connectRow(row);
            else
                copyRow(row);
        });
    }
    return menu;
}

void ConnectionDetailsViewController::connectRow(int row)
{
    auto entry = rowItem(m_hosts, row);
    if (!entry)
        return;
    QPointer<ConnectionDetailsViewController> weakSelf(this);
    // The completion may come after the page is gone, hence the guard.
    m_viewModel->connect(*entry, [weakSelf] {
        if (weakSelf) {
            weakSelf->reloadTable();
            weakSelf->updateUI();
        }
    });
    // Shows the state right after the start of the attempt; the completion repeats both calls for
    // its outcome.
    reloadTable();
    updateUI();
}

void ConnectionDetailsViewController::copyRow(int row)
{
    if (auto entry = rowItem(m_hosts, row))
        m_viewModel->copyURL(*entry);
}
