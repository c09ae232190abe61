/*
 * Keeps a table of drives in step with a data source and turns clicks and menu choices into calls
 * on the view model and its collaborators. Each refresh reloads the source, replaces m_items,
 * rebuilds the rows and reports the difference to the view model. Rows, menus and the onboarding
 * tip all find their drive by its index in m_items, so that list changes only in applyChanges,
 * which rebuilds the table right after. Blocks handed to the provider, the view model or the
 * folder opener hold a QPointer, which turns null when the page is destroyed.
 */
#include "UI/Settings/Drives/DrivesViewController.h"

#include <utility>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/Logger/Logger.h"
#include "Components/DrivesSettings/DriveCellViewModel.h"
#include "Components/DrivesSettings/DriveStatusCellModel.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "UI/Settings/SettingsPageTitle.h"
#include "Components/OpenFileManager/Texts/CollaborationOnboardingTips.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/DriveStatusCell.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Settings/Drives/DriveCell.h"

namespace {

constexpr int kDriveColumn = 1;
constexpr int kStatusColumn = 2;

// The drive column's cell of a row, styled as the theme's drive cells.
DriveCell* makeDriveCell(const DrivesListItem& item)
{
    // Has no parent yet; setCellWidget gives it to the table. The style is dereferenced unchecked,
    // so the current theme must define "driveCellStyle".
    auto* cell = DriveCell::make();
    cell->configure(DriveCellViewModel(item));
    ThemeStyles::apply(*ThemeProvider::shared()->currentTheme().compoundStyle("driveCellStyle"), *cell);
    return cell;
}

}  // namespace

// The data source is built from the member, not the parameter, which has been moved from by then.
// This relies on m_drivesProvider being declared before m_dataSource.
DrivesViewController::DrivesViewController(std::shared_ptr<Provider<DrivesListItem>> drivesProvider,
                                           std::shared_ptr<DrivesViewModel> viewModel, QWidget* parent)
    : QWidget(parent),
      m_drivesProvider(std::move(drivesProvider)),
      m_viewModel(std::move(viewModel)),
      m_dataSource(std::make_shared<GenericDataSource<DrivesListItem>>(m_drivesProvider, ResultsPage{10, 0})),
      m_titleLabel(new QLabel(this)),
      m_actionButton(new GenericActionButton(QString(), this)),
      m_banner(new QLabel(this)),
      m_table(new QTableWidget(this)),
      m_placeholder(new QWidget(this))
{
    AccessibilityIdentifier::set(*this, kOwner);
    AccessibilityIdentifier::set(*m_titleLabel, "GenericView-Title");
    AccessibilityIdentifier::set(*m_actionButton, "GenericView-ActionButton");
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    AccessibilityIdentifier::set(*m_table, AccessibilityIdentifier::make(kOwner, "Table"));
    AccessibilityIdentifier::set(*m_placeholder, "DrivesEmptyView");

    m_titleLabel->setText(QString::fromStdString(DrivesStrings::title()));
    SettingsPageTitle::apply(*m_titleLabel);
    m_actionButton->setText(QString::fromStdString(DrivesStrings::addDrive()));
    QObject::connect(m_actionButton, &QPushButton::clicked, this, [this] {
        if (auto flow = m_viewModel->flowDelegate())
            flow->addDrive();
    });

    m_table->setColumnCount(3);
    m_table->setColumnHidden(0, true);  // the left margin: no width on this page
    m_table->setColumnWidth(kStatusColumn, kStatusColumnWidth);
    m_table->horizontalHeader()->hide();
    // The drive column takes the width that the fixed status column leaves.
    m_table->horizontalHeader()->setSectionResizeMode(kDriveColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { didClickRow(row); });
    // For a table this point is in the viewport's coordinates, which is what rowAt and the mapping
    // below expect. Under the last row rowAt gives -1, contextMenu returns null and nothing pops
    // up.
    QObject::connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        int row = m_table->rowAt(point.y());
        if (auto* menu = contextMenu(row))
            menu->popup(m_table->viewport()->mapToGlobal(point));
    });

    auto* placeholderLabel = new QLabel(QString::fromStdString(DrivesStrings::noDrivesAdded()), m_placeholder);
    AccessibilityIdentifier::set(*placeholderLabel, "DrivesEmptyView-Label");
    QPalette secondary = placeholderLabel->palette();
    secondary.setColor(QPalette::WindowText, paletteColor("8d8d8d"));
    placeholderLabel->setPalette(secondary);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(placeholderLabel, 0, Qt::AlignHCenter);
    placeholderLayout->addStretch();

    auto* header = new QHBoxLayout;
    header->addWidget(m_titleLabel, 1);
    header->addWidget(m_actionButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(header);
    layout->addWidget(m_banner);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_placeholder, 1);
    // Until the first load ends the placeholder stands in; from then on reloadTable shows one of
    // the two.
    m_table->hide();

    QPointer<DrivesViewController> weakSelf(this);
    // A status change rebuilds the rows from the items already held; the provider isn't asked
    // again.
    m_viewModel->setOnStatusChanged([weakSelf](const Drive&) {
        if (weakSelf)
            weakSelf->reloadTable();
    });
    // The provider may notify from the event bus's threads: the refresh starts on the main queue.
    m_refreshToken = m_drivesProvider->refreshNotifier()->registerBlock([weakSelf] {
        // The pointer is tested inside this inner block, on the queue the page lives on, so the
        // page can't vanish between the test and the call.
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->refresh();
        });
    });
    // Comes last, so that the widgets and callbacks are in place even if the reload answers at
    // once.
    refresh();
}

DrivesViewController::~DrivesViewController()
{
    // The view model is shared and may outlive the page, so it shouldn't go on holding the page's
    // block.
    m_viewModel->setOnStatusChanged(nullptr);
}

std::string DrivesViewController::tabTitle() { return DrivesStrings::navigationTitle(); }

void DrivesViewController::setConfirmOpenConfigureDrive(std::function<void(std::function<void(bool)>)> confirm)
{
    m_confirmOpenConfigureDrive = std::move(confirm);
}

// With a confirm function set, the completion is passed on and may be answered later, so callers
// must not count on an answer before this returns. Setting an empty function brings back the
// immediate yes.
void DrivesViewController::confirmLeaving(std::function<void(bool leave)> completion)
{
    if (m_confirmOpenConfigureDrive)
        m_confirmOpenConfigureDrive(std::move(completion));
    else if (completion)
        completion(true);
}

// Takes a copy of the shown items before reloading, as the diff needs the old list after m_items
// has been replaced. The error isn't looked at: applyChanges takes whatever the data source then
// holds.
void DrivesViewController::refresh()
{
    QPointer<DrivesViewController> weakSelf(this);
    auto previous = m_items;
    m_dataSource->reload([weakSelf, previous](std::optional<Error>) {
        if (weakSelf)
            weakSelf->applyChanges(previous);
    });
}

void DrivesViewController::applyChanges(const std::vector<DrivesListItem>& previous)
{
    // A source without sections counts as an empty list, so section 0 is asked for only when it
    // exists.
    m_items = m_dataSource->numberOfSections() > 0 ? m_dataSource->items(0) : std::vector<DrivesListItem>();
    reloadTable();
    auto diff = DrivesDiff::between(previous, m_items);
    // A reload that brings no difference still rebuilds the rows, but the view model hears nothing
    // of it.
    if (!diff.empty())
        m_viewModel->drivesDidChange(diff);
    // Set for an empty list too: it means that a load ended, not that there are drives. exchange
    // clears the pending flag as it reads it, so one early showing leads to one offer.
    m_loaded = true;
    if (std::exchange(m_tipOfferPending, false))
        offerConfigurationTip();
}

void DrivesViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On the next turn, once laid out; a page shown before its list arrived offers the tip after it.
    QPointer<DrivesViewController> weakSelf(this);
    DispatchQueue::main()->async([weakSelf] {
        // The page may have been destroyed or hidden again before this turn came.
        if (!weakSelf || !weakSelf->isVisible())
            return;
        if (weakSelf->m_loaded)
            weakSelf->offerConfigurationTip();
        else
            weakSelf->m_tipOfferPending = true;
    });
}

// Reached from showEvent or from applyChanges, whichever of showing and loading comes last.
void DrivesViewController::offerConfigurationTip()
{
    if (!m_viewModel->onboardingTipsCenter())
        return;
    // Settles pending layout work first, so that the anchor's button is in its final place.
    if (auto* layout = this->layout())
        layout->activate();
    // Stays null when the list is empty or the first row has no status cell. The view model is
    // still called, with that null anchor and, for an empty list, no item.
    std::shared_ptr<OnboardingTipAnchor> anchor;
    if (!m_items.empty())
        if (auto* cell = dynamic_cast<DriveStatusCell*>(m_table->cellWidget(0, kStatusColumn)))
            anchor = std::make_shared<WidgetTipAnchor>(cell->moreButton());
    m_viewModel->offerConfigurationTip(&collaborationtips::openDriveConfigurationCollaborationTip, std::move(anchor), itemAt(0));
}

// Builds all rows anew from m_items, so pointers to cells or their buttons must not be kept across
// a call. The table owns the widgets passed to setCellWidget.
void DrivesViewController::reloadTable()
{
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_items.size()));
    for (int row = 0; row < static_cast<int>(m_items.size()); ++row) {
        const auto& item = m_items[row];
        m_table->setCellWidget(row, kDriveColumn, makeDriveCell(item));
        auto status = DriveStatusCellModel::make(item, m_viewModel->progress(item.driveID()));
        // The row still shows its drive and keeps its context menu, but has no status text and no
        // more button.
        if (!status)
            continue;
        auto* cell = new DriveStatusCell;
        cell->configure({status->statusLabel, status->tooltip});
        if (cell->layout()) {
            cell->layout()->setContentsMargins(4, 0, 0, 0);  // the longest status fits the column with the button
            cell->layout()->setSpacing(2);
        }
        // Capturing the row number is enough: m_items never changes without a rebuild, which makes
        // new buttons with new numbers.
        QObject::connect(cell->moreButton(), &QToolButton::clicked, this, [this, row, button = cell->moreButton()] {
            if (auto* menu = contextMenu(row))
                menu->popup(button->mapToGlobal(QPoint(0, 0)));
        });
        m_table->setCellWidget(row, kStatusColumn, cell);
    }
    bool hasRows = !m_items.empty();
    m_table->setVisible(hasRows);
    m_placeholder->setVisible(!hasRows);
}

// Takes whatever index the table gives: with three items, rows 0 to 2 give a copy, while -1 and 3
// give nothing. The copy stays valid when a later refresh replaces the list.
std::optional<DrivesListItem> DrivesViewController::itemAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return std::nullopt;
    return m_items[row];
}

// Each call builds a new menu and retires the one before, so the pointer is good only until the
// next call; the page owns it.
QMenu* DrivesViewController::contextMenu(int row)
{
    auto item = itemAt(row);
    if (!item)
        return nullptr;
    // deleteLater waits for the event loop, so a menu that is still handling an event isn't
    // deleted under its own feet.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    AccessibilityIdentifier::set(*m_menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    for (const auto& entry : DriveRowMenu::items(*item, m_viewModel->isUITestsMode())) {
        if (entry.isSeparator()) {
            m_menu->addSeparator();
            continue;
        }
        auto* action = m_menu->addAction(QString::fromStdString(entry.title));
        action->setObjectName(QString::fromStdString(AccessibilityIdentifier::make(kOwner, "Menu-" + entry.title)));
        if (!entry.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(entry.keyEquivalent)));
        // The action keeps its own copy of the item. If a refresh moves the rows while the menu is
        // open, the choice still applies to the drive it was opened for.
        QObject::connect(action, &QAction::triggered, this,
                         [this, kind = entry.action, item = *item] { performMenuAction(kind, item); });
    }
    return m_menu;
}

void DrivesViewController::performMenuAction(DriveRowMenuItem::Action action, const DrivesListItem& item)
{
    using Action = DriveRowMenuItem::Action;
    // Settles which half of the item the action needs, so the cases below can dereference it
    // unchecked. For example, connectPending on an item that has only a drive is logged and goes
    // no further.
    bool pendingAction = action == Action::connectPending || action == Action::removePending;
    if ((pendingAction && !item.pendingDrive) || (!pendingAction && !item.drive)) {
        Logger::sharedLogger()->error("No drive was associated with menu item.", nlohmann::json::object());
        return;
    }
    // May be null; the cases that use it then do nothing.
    auto flow = m_viewModel->flowDelegate();
    QPointer<DrivesViewController> weakSelf(this);
    switch (action) {
    case Action::openFolder:
        if (auto opener = m_viewModel->fileSystemInteractor())
            opener->openDrive(*item.drive, [weakSelf](bool opened) {
                if (weakSelf)
                    weakSelf->m_viewModel->handleDriveOpened(opened);
            });
        break;
    case Action::configure: m_viewModel->configure(item.drive); break;
    case Action::disconnect: m_viewModel->disconnect(item.drive); break;
    case Action::connect: m_viewModel->connect(item.drive); break;
    case Action::remove: m_viewModel->remove(item.drive); break;
    case Action::advanced:
        if (flow)
            flow->showAdvanced(item.drive);
        break;
    case Action::connectPending:
        if (flow) {
            flow->startPendingDriveLoginSession(*item.pendingDrive);
            flow->closeRootUIContainer();
        }
        break;
    case Action::removePending:
        if (auto remover = m_viewModel->drivesRemover())
            remover->removePendingDrive(item.pendingDrive->driveID, nullptr);
        break;
    // Separators get no handler in contextMenu; the case completes the switch.
    case Action::separator: break;
    }
}

// A pending drive or one that isn't mounted opens nothing.
void DrivesViewController::didClickRow(int row)
{
    auto item = itemAt(row);
    if (item && item->drive && item->mounted) {
        if (auto opener = m_viewModel->fileSystemInteractor()) {
            QPointer<DrivesViewController> weakSelf(this);
            opener->openDrive(*item->drive, [weakSelf](bool opened) {
                if (weakSelf)
                    weakSelf->m_viewModel->handleDriveOpened(opened);
            });
        }
    }
    // Done on each click, whether or not a folder was opened, and from the items already held.
    reloadTable();
}
