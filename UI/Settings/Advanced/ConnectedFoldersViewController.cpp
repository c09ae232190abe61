#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/RowLookup.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/DrivesSettings/SizeCellContents.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Kit/ThemeQt.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"

ConnectedFoldersViewController::ConnectedFoldersViewController(std::shared_ptr<Provider<ConnectedFoldersEntry>> provider,
                                                               std::shared_ptr<ConnectedFoldersViewModel> viewModel,
                                                               std::shared_ptr<ConnectedFolderPickerDialog> picker, QWidget* parent)
    : QWidget(parent),
      m_provider(std::move(provider)),
      m_viewModel(std::move(viewModel)),
      m_picker(std::move(picker)),
      m_banner(new QLabel(this)),
      m_table(new QTableWidget(this)),
      m_placeholder(new QWidget(this)),
      m_connectButton(new QPushButton(QString::fromStdString(AdvancedStrings::connectAction()), this))
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "Page"));
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    AccessibilityIdentifier::set(*m_table, AccessibilityIdentifier::make(kOwner, "Table"));
    AccessibilityIdentifier::set(*m_placeholder, "FoldersEmptyView");
    AccessibilityIdentifier::set(*m_connectButton, AccessibilityIdentifier::make(kOwner, "ConnectButton"));

    m_table->setColumnCount(columnCount);
    const int widths[] = {10, 344, 90, 7};
    for (int column = 0; column < columnCount; ++column)
        m_table->setColumnWidth(column, widths[column]);
    QLocale locale;
    auto header = [&](const std::string& text, Qt::Alignment alignment) {
        auto* item = new QTableWidgetItem(locale.toUpper(QString::fromStdString(text)));
        item->setTextAlignment(alignment | Qt::AlignVCenter);
        return item;
    };
    m_table->setHorizontalHeaderItem(leftMarginColumn, new QTableWidgetItem(QString()));
    m_table->setHorizontalHeaderItem(pathColumn, header(OfflineFoldersStrings::folderColumn(), Qt::AlignLeft));
    m_table->setHorizontalHeaderItem(sizeColumn, header(OfflineFoldersStrings::sizeColumn(), Qt::AlignRight));
    m_table->setHorizontalHeaderItem(rightMarginColumn, new QTableWidgetItem(QString()));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(pathColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setMouseTracking(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != leftMarginColumn)
            perform(ConnectedFolderMenuItem::Action::openLocalFolder, row);
    });
    QObject::connect(m_table, &QTableWidget::cellEntered, this, [this](int row, int) { m_viewModel->setHighlighted(row); });
    QObject::connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (auto* menu = contextMenu(m_table->rowAt(point.y())))
            menu->popup(m_table->viewport()->mapToGlobal(point));
    });

    auto* placeholderImage = new QLabel(m_placeholder);
    placeholderImage->setPixmap(QIcon(QStringLiteral(":/images/mime_folder.svg")).pixmap(64, 64));
    auto* placeholderLabel = new QLabel(QString::fromStdString(AdvancedStrings::noConnectedFolders()), m_placeholder);
    AccessibilityIdentifier::set(*placeholderLabel, "FoldersEmptyView-Message");
    QPalette secondary = placeholderLabel->palette();
    secondary.setColor(QPalette::WindowText, paletteColor("8d8d8d"));
    placeholderLabel->setPalette(secondary);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->addStretch();
    placeholderLayout->addWidget(placeholderImage, 0, Qt::AlignHCenter);
    placeholderLayout->addWidget(placeholderLabel, 0, Qt::AlignHCenter);
    placeholderLayout->addStretch();

    QObject::connect(m_connectButton, &QPushButton::clicked, this, [this] { startConnecting(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connectButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->addWidget(m_banner);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_placeholder, 1);
    layout->addLayout(buttons);

    QPointer<ConnectedFoldersViewController> weakSelf(this);
    if (m_provider)
        m_refreshToken = m_provider->refreshNotifier()->registerBlock([weakSelf] {
            DispatchQueue::main()->async([weakSelf] {
                if (weakSelf)
                    weakSelf->reload();
            });
        });
    reload();
}

ConnectedFoldersViewController::~ConnectedFoldersViewController() = default;

std::string ConnectedFoldersViewController::tabTitle() { return AdvancedStrings::connectedFolders(); }

void ConnectedFoldersViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_viewModel->refresh();
    reload();
}

void ConnectedFoldersViewController::reload()
{
    if (!m_provider) {
        reloadTable();
        return;
    }
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    m_provider->load(ResultsPage{10, 0}, [weakSelf](Provider<ConnectedFoldersEntry>::Sections sections, std::optional<Error>) {
        std::vector<ConnectedFoldersEntry> entries = sections.empty() ? std::vector<ConnectedFoldersEntry>() : std::move(sections.front());
        DispatchQueue::main()->async([weakSelf, entries = std::move(entries)]() mutable {
            if (!weakSelf)
                return;
            weakSelf->m_entries = std::move(entries);
            weakSelf->reloadTable();
        });
    });
}

void ConnectedFoldersViewController::reloadTable()
{
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_entries.size()));
    for (int row = 0; row < static_cast<int>(m_entries.size()); ++row) {
        const auto& entry = m_entries[static_cast<std::size_t>(row)];
        const auto& localPath = entry.connectedFolder().localPath();
        auto* cell = new QWidget;
        auto* icon = new QLabel(cell);
        icon->setPixmap(QIcon(QStringLiteral(":/images/mime_folder.svg")).pixmap(28, 28));
        AccessibilityIdentifier::set(*icon, "FileCell-Thumbnail");
        auto* name = new QLabel(QString::fromStdString(CloudPath::lastComponent(localPath)), cell);
        name->setTextFormat(Qt::PlainText);
        AccessibilityIdentifier::set(*name, "FileCell-Name");
        auto* path = new QPushButton(QString::fromStdString(CloudPath::parent(localPath)), cell);
        path->setFlat(true);
        path->setCursor(Qt::PointingHandCursor);
        path->setStyleSheet(QStringLiteral("QPushButton { color: #8d8d8d; text-align: left; border: none; padding: 0; }"));
        AccessibilityIdentifier::set(*path, "FileCell-Path");
        QObject::connect(path, &QPushButton::clicked, this, [this, row] { perform(ConnectedFolderMenuItem::Action::openLocalFolder, row); });
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(path);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(4, 2, 4, 2);
        cellLayout->addWidget(icon);
        cellLayout->addLayout(texts, 1);
        cell->setToolTip(QString::fromStdString(m_viewModel->tooltip(entry)));
        m_table->setCellWidget(row, pathColumn, cell);

        auto* sizeCell = new QWidget;
        auto* size = new QLabel(QString::fromStdString(SizeCellContents::size(entry.size()).text()), sizeCell);
        size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AccessibilityIdentifier::set(*size, "SizeCell-Label");
        auto* more = new QPushButton(QStringLiteral("\u22ef"), sizeCell);
        more->setFlat(true);
        more->setFixedWidth(24);
        AccessibilityIdentifier::set(*more, "ConnectedFolderSizeCell-MoreButton");
        QObject::connect(more, &QPushButton::clicked, this, [this, row, more] {
            if (auto* menu = contextMenu(row))
                menu->popup(more->mapToGlobal(QPoint(0, 0)));
        });
        auto* sizeLayout = new QHBoxLayout(sizeCell);
        sizeLayout->setContentsMargins(0, 2, 0, 2);
        sizeLayout->addWidget(size, 1);
        sizeLayout->addWidget(more);
        m_table->setCellWidget(row, sizeColumn, sizeCell);
    }
    const bool listed = !m_entries.empty();
    m_table->setVisible(listed);
    m_table->horizontalHeader()->setVisible(listed);
    m_placeholder->setVisible(!listed);
}

QMenu* ConnectedFoldersViewController::contextMenu(int row)
{
    if (!rowItem(m_entries, row))
        return nullptr;
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    AccessibilityIdentifier::set(*m_menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    for (const auto& item : m_viewModel->menu()) {
        if (item.action == ConnectedFolderMenuItem::Action::separator) {
            m_menu->addSeparator();
            continue;
        }
        auto* action = m_menu->addAction(QString::fromStdString(item.title));
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        static const char* const names[] = {"Menu-OpenLocalFolder", "Menu-OpenCloudFolder", "", "Menu-Disconnect"};
        action->setObjectName(QString::fromStdString(AccessibilityIdentifier::make(kOwner, names[static_cast<int>(item.action)])));
        QObject::connect(action, &QAction::triggered, this, [this, row, what = item.action] { perform(what, row); });
    }
    return m_menu;
}

void ConnectedFoldersViewController::perform(ConnectedFolderMenuItem::Action action, int row)
{
    auto entry = rowItem(m_entries, row);
    if (!entry)
        return;
    switch (action) {
    case ConnectedFolderMenuItem::Action::openLocalFolder: m_viewModel->openLocalFolder(*entry); break;
    case ConnectedFolderMenuItem::Action::openCloudFolder: m_viewModel->openCloudFolder(*entry); break;
    case ConnectedFolderMenuItem::Action::disconnect: m_viewModel->disconnect(*entry); break;
    case ConnectedFolderMenuItem::Action::separator: break;
    }
}

QFileDialog* ConnectedFoldersViewController::localFolderDialog() const { return qobject_cast<QFileDialog*>(m_localDialog); }

void ConnectedFoldersViewController::startConnecting()
{
    if (m_localDialog || (m_picker && m_picker->isShown()))
        return;
    auto* dialog = new QFileDialog(this, QString::fromStdString(AdvancedStrings::chooseLocalFolder()), QDir::homePath());
    AccessibilityIdentifier::set(*dialog, AccessibilityIdentifier::make(kOwner, "LocalFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [weakSelf](const QString& folder) {
        // After this dialog has gone: the picker opens over the page, not over it.
        DispatchQueue::main()->async([weakSelf, folder = folder.toStdString()] {
            if (weakSelf)
                weakSelf->pickCloudFolder(folder);
        });
    });
    QObject::connect(dialog, &QObject::destroyed, this, [this] { m_localDialog = nullptr; });
    m_localDialog = dialog;
    dialog->open();
}

void ConnectedFoldersViewController::pickCloudFolder(const std::string& localPath)
{
    if (!m_picker)
        return;
    m_picker->setMessage(OfflineFoldersStrings::pickFolderWithPath(localPath));
    m_picker->setPrompt(AdvancedStrings::connectAction());
    QPointer<ConnectedFoldersViewController> weakSelf(this);
    auto model = m_viewModel;
    m_picker->show(this, [weakSelf, model, localPath](std::shared_ptr<const Drive> drive, std::string folderInVolume) {
        if (!drive)
            return;
        model->connectFolder(localPath, *drive, folderInVolume, [weakSelf, localPath](const Status& result) {
            DispatchQueue::main()->async([weakSelf, result, localPath] {
                if (!result)
                    Logger::sharedLogger()->error("Folder could not be connected", {{"localPath", localPath}, {"error", result.error().message}});
                if (weakSelf)
                    weakSelf->reload();
            });
        });
    });
}
