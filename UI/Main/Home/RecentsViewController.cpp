/*
 * Shows the recents list as one of five stacked pages: the rows, three placeholders and a loading
 * skeleton. Data flows one way: reload() asks the list model to read again, and the model's change
 * callback runs applyModel(), which picks the page and refits the row cells. Reloads come from the
 * constructor, from showing the view, from the refresh notifier while the view is shown, and from
 * a timer while rows are in transfer. Clicks go back by row number, are looked up in the list
 * model and are handed to the view model. Callbacks from notifiers hop to the main queue before
 * they touch a widget.
 */
#include "UI/Main/Home/RecentsViewController.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Common/Logger/Logger.h"
#include "Components/Recents/RecentsStrings.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Components/UIKit/Main/MainStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Tables/InProgressPlaceholderView.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/TooltipsWireframe.h"
#include "UI/Main/Home/HomeFileCell.h"
#include "UI/Search/SearchTooltips.h"
#include "UI/Kit/Views/NamedImage.h"

namespace {

// While rows are in transfer the list reads the provider again this often, so their progress moves
// even when no event announces it.
constexpr auto kTransferRefreshInterval = std::chrono::seconds(1);

// The values are the pages' indexes in the stacked widget, so they must keep the order of the
// addWidget calls in the constructor.
enum Page { kListPage = 0, kNoFilesPage, kNoDrivesPage, kConnectDrivePage, kProgressPage };

// Builds an image, a message and an optional button in a column. The stretches of 1 above and 2
// below leave a third of the spare height over the content, so it sits above the middle. The
// button may come without a parent; the new view takes it over.
QWidget* placeholder(QWidget* parent, const std::string& imageName, const std::string& imageIdentifier,
                     const std::string& message, const std::string& messageIdentifier, QPushButton* button)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto* image = new QLabel(view);
    AccessibilityIdentifier::set(*image, imageIdentifier);
    image->setPixmap(NamedImage::icon(imageName).pixmap(56, 56));
    image->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    auto* label = new QLabel(QString::fromStdString(message), view);
    AccessibilityIdentifier::set(*label, messageIdentifier);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet("color: #5f5f5f; font-size: 13px;");
    layout->addWidget(label);
    if (button) {
        button->setParent(view);
        AccessibilityIdentifier::set(*button, "DrivesPlaceholder-Button");
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(2);
    return view;
}

// The button is returned without a parent, so the caller must pass it to placeholder(), which
// gives it one.
GenericActionButton* placeholderButton(const std::string& title)
{
    auto* button = new GenericActionButton(QString::fromStdString(title));
    button->setCornerRadius(4);
    button->setEnabledBackgroundColor(QColor("#0a6ed1"));
    button->setTextColor(QColor(Qt::white));
    button->setHorizontalInset(16);
    button->setVerticalInset(6);
    return button;
}

}  // namespace

RecentsViewController::RecentsViewController(const HomeDependencies& dependencies, QWidget* parent)
    : QWidget(parent),
      m_listModel(RecentsListModel::create(dependencies.recentsProvider)),
      m_viewModel(RecentsViewModel::create(dependencies.viewModel)),
      m_notifier(dependencies.recentsProvider ? dependencies.recentsProvider->refreshNotifier() : nullptr),
      m_thumbnailProvider(dependencies.thumbnailProvider),
      m_header(new QWidget(this)),
      m_titleLabel(new QLabel(QString::fromStdString(RecentsStrings::title()), m_header)),
      m_skippedFilesButton(new GenericActionButton(QString(), m_header)),
      m_pages(new QStackedWidget(this)),
      m_list(new QListWidget(m_pages)),
      m_transferTimer(new QTimer(this)),
      m_tooltips(std::make_unique<TooltipCenter>())
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "View"));
    AccessibilityIdentifier::set(*m_titleLabel, AccessibilityIdentifier::make(kOwner, "Title"));
    AccessibilityIdentifier::set(*m_skippedFilesButton, AccessibilityIdentifier::make(kOwner, "SkippedButton"));
    AccessibilityIdentifier::set(*m_list, AccessibilityIdentifier::make(kOwner, "List"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setFixedHeight(38);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(15, 8, 15, 4);
    m_titleLabel->setStyleSheet("font-weight: 600; color: #1f1f1f;");
    headerLayout->addWidget(m_titleLabel);
    headerLayout->addStretch(1);
    if (auto style = ThemeProvider::shared()->currentTheme().actionButtonStyle("skippedButtonStyle"))
        ThemeStyles::apply(*style, *m_skippedFilesButton);
    // Stays hidden until showSkippedCount() is given a count of at least 1.
    m_skippedFilesButton->hide();
    headerLayout->addWidget(m_skippedFilesButton);
    layout->addWidget(m_header);

    m_list->setFrameShape(QFrame::NoFrame);
    // Without mouse tracking Qt sends itemEntered only while a mouse button is held, and rows
    // would not highlight on hover. The list's own selection is off, since the cells draw the
    // highlight themselves.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The mouse events go to the viewport, not to the list, so that is where eventFilter() has to
    // watch for the pointer leaving.
    m_list->viewport()->installEventFilter(this);
    m_pages->addWidget(m_list);
    m_noFilesPlaceholder = placeholder(m_pages, "mime_unknown", "RecentsPlaceholder-Image", RecentsStrings::placeholder(),
                                       "RecentsPlaceholder-Message", nullptr);
    AccessibilityIdentifier::set(*m_noFilesPlaceholder, AccessibilityIdentifier::make(kOwner, "EmptyView"));
    m_pages->addWidget(m_noFilesPlaceholder);
    auto* addDrive = placeholderButton(localizedString("Drives", "com.orvane.drives.buttons.addDrive.placeholder", "Add a drive"));
    m_noDrivesPlaceholder = placeholder(
        m_pages, "mime_folder", "DrivesPlaceholder-Image",
        localizedString("Drives", "com.orvane.drives.labels.addDrive.placeholder", "Add a drive to get started"),
        "DrivesPlaceholder-Message", addDrive);
    AccessibilityIdentifier::set(*m_noDrivesPlaceholder, AccessibilityIdentifier::make(kOwner, "NoDrivesView"));
    m_pages->addWidget(m_noDrivesPlaceholder);
    auto* connectDrive =
        placeholderButton(localizedString("Drives", "com.orvane.drives.buttons.connectDrive.placeholder", "Connect drive"));
    m_connectDrivePlaceholder = placeholder(
        m_pages, "mime_folder", "DrivesPlaceholder-Image",
        localizedString("Drives", "com.orvane.drives.labels.connectDrive.placeholder", "Connect a drive to get started"),
        "DrivesPlaceholder-Message", connectDrive);
    AccessibilityIdentifier::set(*m_connectDrivePlaceholder, AccessibilityIdentifier::make(kOwner, "ConnectDriveView"));
    m_pages->addWidget(m_connectDrivePlaceholder);
    m_progressPage = new QWidget(m_pages);
    AccessibilityIdentifier::set(*m_progressPage, AccessibilityIdentifier::make(kOwner, "ProgressView"));
    auto* progressLayout = new QVBoxLayout(m_progressPage);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_progressPage);
    // The progress page stands until the first applyModel() chooses another.
    m_pages->setCurrentIndex(kProgressPage);
    layout->addWidget(m_pages, 1);

    connect(addDrive, &QPushButton::clicked, this, [this] { m_viewModel->startConnectingDrive(); });
    connect(connectDrive, &QPushButton::clicked, this, [this] { m_viewModel->connectDrive(); });
    connect(m_skippedFilesButton, &QPushButton::clicked, this, [this] { skippedFilesClicked(); });
    connect(m_list, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) { highlightRow(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { didClickRow(m_list->row(item)); });
    // The timer is only set up here; applyModel() starts and stops it.
    m_transferTimer->setInterval(kTransferRefreshInterval);
    connect(m_transferTimer, &QTimer::timeout, this, [this] { reload(); });

    // The callbacks hold a guarded pointer instead of this, because a block already queued may run
    // after the view is gone; it then finds null and does nothing.
    QPointer<RecentsViewController> guarded(this);
    m_listModel->setOnChange([guarded] {
        if (guarded)
            guarded->applyModel();
    });
    // The notifier answers at once with the current status and again on every change, on any queue.
    if (const auto& syncStatus = m_viewModel->syncStatusNotifier())
        m_viewModel->syncStatusToken = syncStatus->registerWithBlock([guarded](const SyncStatusInfo& status) {
            // The count is copied out first, as the status reference need not outlive the call.
            // The guard is tested inside the main-queue block, where the widget lives, and not on
            // the notifier's queue.
            DispatchQueue::main()->async([guarded, count = status.allSkippedFiles] {
                if (guarded)
                    guarded->showSkippedCount(count);
            });
        });
    // Comes last, so that the change callback and all the pages applyModel() uses exist by the
    // time the model reports.
    reload();
}

RecentsViewController::~RecentsViewController()
{
    // The guarded pointer turns null only in the QWidget destructor, which runs after this class's
    // members are destroyed. Clearing the callback here keeps applyModel() from being called in
    // between.
    m_listModel->setOnChange(nullptr);
}

void RecentsViewController::reload()
{
    m_listModel->reload();
}

// Creates the skeleton on first use, with the size the pages have at that moment. Calling this
// before the view is laid out would fix it to a wrong size, so code that merely wants to stop the
// animation tests the field instead.
InProgressPlaceholderView* RecentsViewController::progressPlaceholder()
{
    if (!m_progressPlaceholder) {
        m_progressPlaceholder = new InProgressPlaceholderView(m_pages->size(), m_progressPage);
        m_progressPage->layout()->addWidget(m_progressPlaceholder);
        m_progressPlaceholder->show();
    }
    return m_progressPlaceholder;
}

void RecentsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A load still running when the tab shows again pulses from the start.
    progressPlaceholder()->stopAnimating();
    if (m_listModel->state() == RecentsListModel::State::loading)
        progressPlaceholder()->startAnimating();
    reload();
    // A token still held means the block is registered already; a second show without a hide must
    // not register it twice.
    if (!m_notifier || m_refreshToken)
        return;
    QPointer<RecentsViewController> guarded(this);
    m_refreshToken = m_notifier->registerBlock([guarded] {
        DispatchQueue::main()->async([guarded] {
            if (guarded)
                guarded->reload();
        });
    });
}

void RecentsViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tooltips->hide();
    // Gives up the refresh registration while hidden. The empty token also makes the next
    // showEvent() register again, and the reload there catches up on what changed meanwhile.
    m_refreshToken.reset();
}

bool RecentsViewController::eventFilter(QObject* watched, QEvent* event)
{
    // itemEntered reports rows the pointer enters but not its leaving the list, so the last row
    // would stay highlighted without this. The event is still passed on.
    if (watched == m_list->viewport() && event->type() == QEvent::Leave)
        highlightRow(-1);
    return QWidget::eventFilter(watched, event);
}

// Brings the whole view in line with the list model: the page, the header, the cells, the log
// line, the highlight and the transfer timer. It can run at any time after construction and keeps
// existing cells, so everything a cell shows must be set again here.
void RecentsViewController::applyModel()
{
    const auto& model = *m_listModel;
    m_viewModel->isDataLoaded = model.isDataLoaded();
    m_header->setVisible(model.headerVisible());
    m_titleLabel->setVisible(model.state() != RecentsListModel::State::noFiles);
    switch (model.state()) {
    case RecentsListModel::State::loading:
        m_pages->setCurrentIndex(kProgressPage);
        // Before the view is first shown its size is not known yet: the skeleton waits for the show.
        if (isVisible())
            progressPlaceholder()->startAnimating();
        break;
    case RecentsListModel::State::entries:
        m_pages->setCurrentIndex(kListPage);
        // Tests the field and not progressPlaceholder(), which would create a skeleton just to
        // stop it.
        if (m_progressPlaceholder)
            m_progressPlaceholder->stopAnimating();
        break;
    case RecentsListModel::State::noFiles:
        m_pages->setCurrentIndex(kNoFilesPage);
        if (m_progressPlaceholder)
            m_progressPlaceholder->stopAnimating();
        break;
    case RecentsListModel::State::noDrives:
        m_pages->setCurrentIndex(kNoDrivesPage);
        break;
    case RecentsListModel::State::noDriveMounted:
        m_pages->setCurrentIndex(kConnectDrivePage);
        break;
    }
    // One instant serves all rows, so times worked out from it agree with each other.
    const auto now = std::chrono::system_clock::now();
    const int rows = model.rowCount();
    // Items are removed and added at the end only, so the cell at row n stays at row n. Going from
    // 5 items to 3 rows drops items 4 and 3; going back to 5 appends two new cells. takeItem()
    // hands the item over, hence the delete.
    while (m_list->count() > rows)
        delete m_list->takeItem(m_list->count() - 1);
    while (m_list->count() < rows) {
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, HomeFileCell::kRowHeight));
        auto* cell = new HomeFileCell;
        // The list takes ownership of the cell, and deletes it when its item is removed.
        m_list->setItemWidget(item, cell);
    }
    bool inTransfer = false;
    int transfers = 0;
    int transfering = 0;
    for (int row = 0; row < rows; ++row) {
        auto* cell = static_cast<HomeFileCell*>(m_list->itemWidget(m_list->item(row)));
        auto rowModel = model.rowModel(row, now);
        if (!cell || !rowModel)
            continue;
        cell->configure(*rowModel);
        showThumbnail(*cell, *model.entry(row));
        cell->setHighlighted(row == m_highlighted);
        // The callbacks hold the row number, not the entry, so a click acts on what the model has
        // at that row at the time of the click.
        cell->onPathClicked = [this, row] { pathButtonClicked(row); };
        cell->onShareClicked = [this, row] { shareClicked(row); };
        cell->onTooltipRequested = [this, row](bool timestamp, QPoint global) { showTooltip(row, timestamp, global); };
        cell->onTooltipEnded = [this] { hideTooltip(); };
        inTransfer = inTransfer || model.entry(row)->isTransfering();
        // Section 0 holds the transfers. With 5 rows, 2 of them in section 0 and 1 of those
        // moving, the logged counts are 2, 1 and 3.
        if (auto path = model.indexPath(row); path && path->section == 0) {
            ++transfers;
            transfering += model.entry(row)->isTransfering() ? 1 : 0;
        }
    }
    // What the user is shown, once per change (no paths).
    if (std::tuple<int, int, int> shown{transfers, transfering, rows - transfers}; shown != m_loggedRows) {
        m_loggedRows = shown;
        Logger::sharedLogger()->info("Home list",
                                     {{"transfers", transfers}, {"inTransfer", transfering}, {"recentFiles", rows - transfers}});
    }
    // The list may have shrunk under the pointer: with row 4 highlighted and 3 rows left, the
    // highlight is dropped.
    if (m_highlighted >= rows)
        m_highlighted = -1;
    // A running timer is left alone, since start() would begin its interval again and frequent
    // changes could keep putting off the tick.
    if (inTransfer && !m_transferTimer->isActive())
        m_transferTimer->start();
    else if (!inTransfer)
        m_transferTimer->stop();
}

void RecentsViewController::showSkippedCount(int count)
{
    m_skippedFilesButton->setText(QString::fromStdString(MainStrings::skipped(count)));
    m_skippedFilesButton->setVisible(count >= 1);
}

void RecentsViewController::skippedFilesClicked()
{
    m_viewModel->showSkippedFiles();
    // Takes the keyboard focus off whatever widget in the window holds it, once the skipped files
    // were asked for.
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr)
        focused->clearFocus();
}

// Shows the full date when timestamp is true, else the file's path on its drive. A row outside the
// model, or a path without a drive, shows nothing.
void RecentsViewController::showTooltip(int row, bool timestamp, QPoint global)
{
    const auto entry = row >= 0 && row < m_listModel->rowCount() ? m_listModel->entry(row) : std::nullopt;
    if (!entry || !window())
        return;
    std::unique_ptr<QWidget> tooltip;
    if (timestamp) {
        auto date = TooltipsWireframe().instantiator().instantiate<SimpleTooltipViewController>();
        date->setThemeProvider(ThemeProvider::shared());
        date->setText(TimestampTooltipFormatter::absoluteDate(entry->modifiedAt()));
        tooltip = std::move(date);
    } else {
        if (!entry->drive())
            return;
        auto path = TooltipsWireframe().instantiator().instantiate<PathTooltipViewController>();
        path->configure(*entry->drive(), entry->path());
        tooltip = std::move(path);
    }
    // The window is handed over at each show, because the view may have moved to another one; the
    // global point is then mapped into that window's coordinates.
    m_tooltips->setWindow(window());
    m_tooltips->show(std::move(tooltip), window()->mapFromGlobal(global));
}

void RecentsViewController::hideTooltip()
{
    m_tooltips->hide();
}

// The old centre hides its tooltip before it is replaced. The new one must not be null, as the
// other methods use it unchecked.
void RecentsViewController::setTooltipCenter(std::unique_ptr<TooltipCenter> center)
{
    m_tooltips->hide();
    m_tooltips = std::move(center);
}

void RecentsViewController::showThumbnail(HomeFileCell& cell, const RecentsEntry& entry)
{
    // Cells are reused, so a row that is no image must clear the thumbnail its cell may still have
    // from an earlier entry.
    if (!m_thumbnailProvider || MimeType::kindOfPath(entry.path()) != MimeType::kImage)
        return cell.clearThumbnail();
    auto origin = entry.isCloud() ? TransferOrigin::online() : entry.source().origin;
    // The drive's id keeps equal paths on two drives apart: drive d1 with a/b.png gives
    // "d1:a/b.png", and an entry without a drive gives ":a/b.png".
    std::string key = (entry.drive() ? entry.drive()->driveID() : std::string()) + ":" + entry.path();
    cell.showThumbnail(m_thumbnailProvider->thumbnail(entry.path(), entry.entryId(), entry.drive(), origin, MimeType::kImage), key);
}

void RecentsViewController::highlightRow(int row)
{
    if (row == m_highlighted)
        return;
    // Just the old and the new row are repainted. Moving from 2 to 5 turns cell 2 off and cell 5
    // on; -1, meaning no row, and an old row past the end are skipped.
    for (int changed : {m_highlighted, row}) {
        if (changed < 0 || changed >= m_list->count())
            continue;
        if (auto* cell = static_cast<HomeFileCell*>(m_list->itemWidget(m_list->item(changed))))
            cell->setHighlighted(changed == row);
    }
    m_highlighted = row;
    m_viewModel->highlighted = m_listModel->indexPath(row);
}

void RecentsViewController::didClickRow(int row)
{
    // Both lookups may come back empty when the model no longer has the row, and the click is then
    // ignored.
    auto path = m_listModel->indexPath(row);
    auto entry = m_listModel->entry(row);
    if (!path || !entry)
        return;
    m_viewModel->open(*entry, path->row);
}

void RecentsViewController::pathButtonClicked(int row)
{
    // The entry is looked up at click time, so a row that has gone since does nothing;
    // shareClicked() works the same way.
    if (auto entry = m_listModel->entry(row))
        m_viewModel->showInFinder(*entry, row);
}

void RecentsViewController::shareClicked(int row)
{
    if (auto entry = m_listModel->entry(row))
        m_viewModel->share(*entry, row);
}
