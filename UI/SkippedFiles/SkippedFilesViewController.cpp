#include "UI/SkippedFiles/SkippedFilesViewController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "Common/Models/Drive.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Components/UIKit/Thumbnails/DKThumbnailProvider.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Kit/BaseViewController.h"
#include "UI/Kit/GenericActionButton.h"
#include "UI/Kit/GenericDataSourceModel.h"
#include "UI/Kit/FileIconCell.h"
#include "UI/Kit/InsetCellDelegate.h"

namespace {

constexpr double kRowHeight = 44.0;  // points: one file row
constexpr int kPathColumnWidth = 240;
constexpr int kReasonColumnWidth = 167;
constexpr int kLeftMarginWidth = 10;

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

// The table model with the column titles in place of the column identifiers.
class SkippedFilesTableModel final : public GenericDataSourceModel<SkippedFilesEntry> {
public:
    using GenericDataSourceModel::GenericDataSourceModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return GenericDataSourceModel::headerData(section, orientation, role);
        const auto identifier = GenericDataSourceModel::headerData(section, orientation, role).toString();
        const QLocale locale;  // upper-cased in the user's locale
        if (identifier == "pathColumn")
            return locale.toUpper(QString::fromStdString(SkippedFilesStrings::columnFile()));
        if (identifier == "reasonColumn")
            return locale.toUpper(QString::fromStdString(SkippedFilesStrings::columnReason()));
        return QString();
    }
};

// Section header rows: the title inset like the rows' text, and above "Earlier" a separator line.
class SkippedHeaderDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(GenericDataSourceModel<SkippedFilesEntry>::kHeaderRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const auto* model = index.model();
        int section = 0;  // the header's section: how many header rows come before it
        for (int row = 0; row < index.row(); ++row)
            section += model->index(row, 0).data(GenericDataSourceModel<SkippedFilesEntry>::kHeaderRole).toBool() ? 1 : 0;
        if (SkippedFilesViewModel::headerShowsSeparator(section)) {
            painter->setPen(QColor(0xe3, 0xe3, 0xe3));
            painter->drawLine(option.rect.left() + 16, option.rect.top(), option.rect.right() - 16, option.rect.top());
        }
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(QColor(0x8d, 0x8d, 0x8d));
        painter->drawText(option.rect.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
    }
};

}  // namespace

SkippedFilesViewController::SkippedFilesViewController(std::shared_ptr<Provider<SkippedFilesEntry>> provider,
                                                       SkippedFilesViewModel::Collaborators collaborators,
                                                       SkippedFilesViewModel::Flow flow, QWidget* parent)
    : QWidget(parent),
      m_dataSource(std::make_shared<GenericDataSource<SkippedFilesEntry>>(std::move(provider), ResultsPage{10, 0})),
      m_titleLabel(new QLabel(this)),
      m_actionButton(new GenericActionButton(QString(), this)),
      m_closeButton(new QToolButton(this)),
      m_table(new QTableView(this))
{
    QPointer<SkippedFilesViewController> weakSelf(this);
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

    auto* header = new QWidget(this);
    header->setObjectName("SkippedFilesView-Header");
    header->setFixedHeight(kHeaderHeight);
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet("#SkippedFilesView-Header { background: #ffffff; border-bottom: 1px solid #e3e3e3; }");
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 16, 0);
    AccessibilityIdentifier::set(*m_closeButton, "SkippedFilesView-CloseButton");
    m_closeButton->setText(QStringLiteral("\u2715"));
    m_closeButton->setStyleSheet("QToolButton { border: none; padding: 4px; font-size: 14px; color: #5f5f5f; }");
    connect(m_closeButton, &QToolButton::clicked, this, [this] { dismissSkippedFiles(); });
    AccessibilityIdentifier::set(*m_titleLabel, "GenericView-Title");
    m_titleLabel->setText(QString::fromStdString(SkippedFilesStrings::title()));
    m_titleLabel->setStyleSheet("font-size: 16px; font-weight: 700; color: #1f1f1f;");
    AccessibilityIdentifier::set(*m_actionButton, "GenericView-ActionButton");
    m_actionButton->setText(QString::fromStdString(SkippedFilesStrings::retryAll()));
    m_actionButton->setEnabled(false);
    connect(m_actionButton, &QPushButton::clicked, this, [this] { retryAllClicked(); });
    headerLayout->addWidget(m_closeButton);
    headerLayout->addWidget(m_titleLabel);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_actionButton);
    layout->addWidget(header);

    // The columns: a margin, the file, the reason with its time, a margin.
    auto& columns = m_dataSource->columnRegistry();
    columns.registerMarginColumn("leftMarginColumn");
    columns.registerColumn("pathColumn", [](const SkippedFilesEntry& entry, const IndexPath&) {
        auto parent = entry.parentPath();
        std::string text = entry.name() + "\n" + (parent.empty() ? entry.driveName : entry.driveName + "/" + parent);
        return CellContents{text, entry.path, "FileCell-Name"};
    });
    columns.registerColumn("reasonColumn", [](const SkippedFilesEntry& entry, const IndexPath&) {
        auto now = std::chrono::system_clock::now();
        std::string text = SkippedFilesStrings::reasonText(entry.reason) + "\n" + TimestampFormatter::string(entry.timestamp, now);
        return CellContents{text, TimestampTooltipFormatter::string(entry.timestamp, now), "ReasonCell-Reason"};
    });
    columns.registerMarginColumn("rightMarginColumn");
    columns.registerSectionHeader([](int section, const std::vector<SkippedFilesEntry>&) {
        return CellContents{SkippedFilesViewModel::headerTitle(section), std::nullopt, "SkippedHeaderCell-Title"};
    });
    std::weak_ptr<GenericDataSource<SkippedFilesEntry>> weakSource = m_dataSource;
    m_dataSource->setHeightSpecifier([weakSource](int section, const std::vector<SkippedFilesEntry>& entries) {
        auto source = weakSource.lock();
        bool newHasEntries = source && source->numberOfSections() > 0 && !source->items(0).empty();
        return SkippedFilesViewModel::headerHeight(section, entries, newHasEntries);
    });

    m_model = new SkippedFilesTableModel(m_dataSource, kRowHeight, this);
    AccessibilityIdentifier::set(*m_table, AccessibilityIdentifier::make(kOwner, "Table"));
    m_table->setModel(m_model);
    m_table->setShowGrid(false);
    m_table->setItemDelegate(new SkippedHeaderDelegate(m_table));
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setWordWrap(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setStyleSheet("QTableView { border: none; } QHeaderView::section { border: none; background: #ffffff;"
                           " color: #8d8d8d; font-size: 11px; padding: 4px 0px; }");
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { didClickRow(index.row()); });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& point) {
        popUpContextMenu(m_table->indexAt(point).row(), m_table->viewport()->mapToGlobal(point));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { applySpans(); });
    layout->addWidget(m_table, 1);
    applySpans();
}

SkippedFilesViewController::~SkippedFilesViewController() = default;

void SkippedFilesViewController::applySpans()
{
    auto* header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    const int columnCount = m_model->columnCount();
    for (int column = 0; column < columnCount; ++column) {
        const auto& identifier = m_dataSource->columnRegistry().columnIdentifier(column);
        int width = 0;
        if (identifier == "leftMarginColumn")
            width = kLeftMarginWidth;
        else if (identifier == "pathColumn")
            width = kPathColumnWidth;
        else if (identifier == "reasonColumn")
            width = kReasonColumnWidth;
        m_table->setColumnWidth(column, width);
        // The reason column takes what the fixed columns leave.
        header->setSectionResizeMode(column, identifier == "reasonColumn" ? QHeaderView::Stretch : QHeaderView::Fixed);
    }
    m_table->clearSpans();
    int pathColumn = -1;
    int reasonColumn = -1;
    for (int column = 0; column < columnCount; ++column) {
        const auto& identifier = m_dataSource->columnRegistry().columnIdentifier(column);
        if (identifier == "pathColumn")
            pathColumn = column;
        else if (identifier == "reasonColumn")
            reasonColumn = column;
    }
    if (pathColumn >= 0 && !m_table->itemDelegateForColumn(pathColumn))
        m_table->setItemDelegateForColumn(pathColumn, new InsetCellDelegate(InsetCellDelegate::kFileIconSpace, 0, m_table));
    if (reasonColumn >= 0 && !m_table->itemDelegateForColumn(reasonColumn))
        m_table->setItemDelegateForColumn(reasonColumn, new InsetCellDelegate(0, InsetCellDelegate::kRowButtonSpace, m_table));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto path = m_dataSource->indexPathForRow(row);
        if (!path)
            continue;
        if (path->kind == IndexPath::Kind::header) {
            m_table->setSpan(row, 0, 1, columnCount);
            continue;
        }
        // Made once per row of the model (a reset drops them): a later pass keeps loads already started.
        if (pathColumn >= 0 && !m_table->indexWidget(m_model->index(row, pathColumn)))
            m_table->setIndexWidget(m_model->index(row, pathColumn), fileIconCell(m_dataSource->item(*path)));
        if (reasonColumn >= 0 && !m_table->indexWidget(m_model->index(row, reasonColumn)))
            m_table->setIndexWidget(m_model->index(row, reasonColumn), moreButtonCell(row));
    }
}

QWidget* SkippedFilesViewController::fileIconCell(const SkippedFilesEntry& entry)
{
    const bool folder = !entry.path.empty() && entry.path.back() == '/';
    const int kind = folder ? MimeType::kFolder : MimeType::kindOfPath(entry.path);
    if (!m_thumbnailProvider)
        return FileIconCell::make(Thumbnail::mimeIcon(folder ? std::string() : MimeType::fileExtension(entry.path), kind));
    // Skips carry no entry id: the picture comes from the local copy only.
    auto drive = Drive::make(entry.driveName, entry.driveId, "", "", "", "", "", "", "", std::nullopt);
    return FileIconCell::make(m_thumbnailProvider->thumbnail(entry.path, std::nullopt, drive, entry.origin, kind));
}

void SkippedFilesViewController::setThumbnailProvider(std::shared_ptr<DKThumbnailProvider> provider)
{
    m_thumbnailProvider = std::move(provider);
}

QWidget* SkippedFilesViewController::moreButtonCell(int row)
{
    // Over the reason's text, which stays visible: only the button at the right takes the mouse.
    auto* cell = new QWidget;
    cell->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->addStretch(1);
    auto* button = new QToolButton(cell);
    AccessibilityIdentifier::set(*button, "ReasonCell-MoreButton");
    button->setText(QStringLiteral("\u22EF"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet("QToolButton { border: none; padding: 2px 4px; font-size: 14px; color: #5f5f5f; }"
                          "QToolButton:hover { color: #0a6ed1; }");
    layout->addWidget(button, 0, Qt::AlignVCenter);
    connect(button, &QToolButton::clicked, this, [this, row] { moreButtonClicked(row); });
    return cell;
}

void SkippedFilesViewController::popUpContextMenu(int row, const QPoint& globalPosition)
{
    auto menu = contextMenu(row);
    if (!menu)
        return;
    if (m_shownMenu)
        m_shownMenu->close();
    auto* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    m_shownMenu = shown;
    shown->popup(globalPosition);
}

void SkippedFilesViewController::moreButtonClicked(int row)
{
    const int columnCount = m_model->columnCount();
    for (int column = 0; column < columnCount; ++column) {
        auto* cell = m_table->indexWidget(m_model->index(row, column));
        auto* button = cell ? cell->findChild<QToolButton*>("ReasonCell-MoreButton") : nullptr;
        if (button) {
            popUpContextMenu(row, button->mapToGlobal(button->rect().bottomLeft()));
            return;
        }
    }
}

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
    applySpans();
    m_actionButton->setEnabled(!SkippedFilesViewModel::allEntries(loaded).empty());
}

void SkippedFilesViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
    QPointer<SkippedFilesViewController> weakSelf(this);
    if (auto& notifier = m_dataSource->provider()->refreshNotifier())
        m_refreshToken = notifier->registerBlock([weakSelf] {
            // The provider may announce from any queue.
            DispatchQueue::main()->async([weakSelf] {
                if (weakSelf && weakSelf->isVisible())
                    weakSelf->reload();
            });
        });
}

void SkippedFilesViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_refreshToken.reset();
    m_viewModel->willDisappear(sections());
}

void SkippedFilesViewController::dismissSkippedFiles()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    // Over the tab bar it slides away through its presenter, which deletes it then.
    if (auto* presenter = dynamic_cast<BaseViewController*>(parentWidget()); presenter && presenter->isPresenting(this)) {
        presenter->dismissViewController(this);
        return;
    }
    hide();
    deleteLater();
}

void SkippedFilesViewController::didClickRow(int row)
{
    auto path = m_dataSource->indexPathForRow(row);
    if (!path || path->kind != IndexPath::Kind::item)
        return;
    m_viewModel->openFile(m_dataSource->item(*path));
}

std::unique_ptr<QMenu> SkippedFilesViewController::contextMenu(int row)
{
    auto path = m_dataSource->indexPathForRow(row);
    if (!path || path->kind != IndexPath::Kind::item)
        return nullptr;
    const auto entry = m_dataSource->item(*path);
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
                model.confirmMoveToDesktop(entry, SkippedFilesViewModel::allEntries(weakSelf->sections()));
                break;
            }
        });
    }
    return menu;
}

void SkippedFilesViewController::retryAllClicked() { m_viewModel->retryUploads(SkippedFilesViewModel::allEntries(sections())); }

QMessageBox* SkippedFilesViewController::confirmation() const { return m_confirmation.data(); }

void SkippedFilesViewController::showConfirmation(const SkippedFilesViewModel::Confirmation& confirmation,
                                                  std::function<void(SkippedFilesViewModel::ConfirmationOutcome)> action)
{
    if (m_confirmation)
        m_confirmation->done(QDialog::Rejected);
    auto* box = new QMessageBox(this);
    AccessibilityIdentifier::set(*box, AccessibilityIdentifier::make(kOwner, "Confirmation"));
    box->setIcon(QMessageBox::Question);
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
    box->setDefaultButton(confirm);
    auto pending = std::make_shared<std::function<void(SkippedFilesViewModel::ConfirmationOutcome)>>(std::move(action));
    connect(box, &QMessageBox::buttonClicked, box, [pending, confirm, checkbox](QAbstractButton* clicked) {
        if (clicked != confirm)
            return;
        if (auto run = std::exchange(*pending, nullptr))
            run({true, checkbox->isChecked()});
    });
    connect(box, &QDialog::finished, box, [box] { box->deleteLater(); });
    m_confirmation = box;
    box->open();
}
