#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/HostRowModels.h"
#include "Components/AdvancedSettings/RowLookup.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Kit/GenericActionButton.h"
#include "UI/Kit/ThemeQt.h"

namespace {

QLabel* secondaryLabel(const std::string& text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, paletteColor("8d8d8d"));
    label->setPalette(palette);
    return label;
}

// A host's icon: a drawn dot in the state's colour with the kind's letter, so no image file is needed.
QPixmap hostIcon(const std::string& imageName)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool connected = imageName.find("_connected") != std::string::npos;
    const bool issues = imageName.find("issues") != std::string::npos;
    painter.setBrush(paletteColor(issues ? "c60000" : connected ? "2e9d4f" : "b0b0b0"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 20, 20);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, imageName.starts_with("cloud") ? "C" : "H");
    return pixmap;
}

// The info icon of a troubled host's status: a ring with an "i", drawn (no font has to hold the sign).
QPixmap infoIcon()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteColor("8d8d8d"), 1.2));
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QStringLiteral("i"));
    return pixmap;
}

}  // namespace

ConnectionDetailsViewController::ConnectionDetailsViewController(std::shared_ptr<Provider<HostEntry>> hostsProvider,
                                                                 std::shared_ptr<ConnectionDetailsViewModel> viewModel, QWidget* parent)
    : QWidget(parent),
      m_provider(std::move(hostsProvider)),
      m_viewModel(std::move(viewModel)),
      m_titleLabel(new QLabel(this)),
      m_infoLabel(secondaryLabel(AdvancedStrings::info(), this)),
      m_actionButton(new GenericActionButton(QString::fromStdString(AdvancedStrings::refreshAll()), this)),
      m_refreshStatusLabel(secondaryLabel("", this)),
      m_banner(new QLabel(this)),
      m_table(new QTableWidget(this)),
      m_progressPlaceholder(new QWidget(this)),
      m_progressIndicator(new QProgressBar(m_progressPlaceholder)),
      m_noConnectionPlaceholder(new QWidget(this)),
      m_timer(new QTimer(this))
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "Page"));
    AccessibilityIdentifier::set(*m_titleLabel, "GenericView-Title");
    AccessibilityIdentifier::set(*m_actionButton, "GenericView-ActionButton");
    AccessibilityIdentifier::set(*m_refreshStatusLabel, "HostView-UpdatedLabel");
    AccessibilityIdentifier::set(*m_infoLabel, "HostView-InfoLabel");
    AccessibilityIdentifier::set(*m_banner, AccessibilityIdentifier::make(kOwner, "Alert"));
    AccessibilityIdentifier::set(*m_table, AccessibilityIdentifier::make(kOwner, "Table"));
    AccessibilityIdentifier::set(*m_progressIndicator, "ConnectionDetailsProgress-Message");

    m_titleLabel->setText(QString::fromStdString(m_viewModel->drive().driveName));
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(titleFont.pointSize() + 3);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    QObject::connect(m_actionButton, &QPushButton::clicked, this, [this] {
        m_viewModel->refresh();
        updateUI();
    });

    m_table->setColumnCount(columnCount);
    const int widths[] = {10, 260, 127, 124, 7};
    for (int column = 0; column < columnCount; ++column)
        m_table->setColumnWidth(column, widths[column]);
    QLocale locale;
    auto header = [&](const std::string& text) {
        auto* item = new QTableWidgetItem(locale.toUpper(QString::fromStdString(text)));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return item;
    };
    m_table->setHorizontalHeaderItem(leftMarginColumn, new QTableWidgetItem(QString()));
    m_table->setHorizontalHeaderItem(hostnameColumn, header(AdvancedStrings::hostnameColumn()));
    m_table->setHorizontalHeaderItem(statusColumn, header(AdvancedStrings::statusColumn()));
    m_table->setHorizontalHeaderItem(latencyColumn, header(AdvancedStrings::latencyColumn()));
    m_table->setHorizontalHeaderItem(rightMarginColumn, new QTableWidgetItem(QString()));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(hostnameColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setMouseTracking(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (auto* menu = contextMenu(m_table->rowAt(point.y())))
            menu->popup(m_table->viewport()->mapToGlobal(point));
    });

    m_progressIndicator->setRange(0, 0);  // spins while shown
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedWidth(160);
    auto* progressLabel = secondaryLabel(AdvancedStrings::updating(), m_progressPlaceholder);
    auto* progressLayout = new QVBoxLayout(m_progressPlaceholder);
    progressLayout->addStretch();
    progressLayout->addWidget(m_progressIndicator, 0, Qt::AlignHCenter);
    progressLayout->addWidget(progressLabel, 0, Qt::AlignHCenter);
    progressLayout->addStretch();
    auto* noConnectionLabel = secondaryLabel(AdvancedStrings::noNetwork(), m_noConnectionPlaceholder);
    AccessibilityIdentifier::set(*noConnectionLabel, "NoConnectionView-Message");
    auto* noConnectionLayout = new QVBoxLayout(m_noConnectionPlaceholder);
    noConnectionLayout->addStretch();
    noConnectionLayout->addWidget(noConnectionLabel, 0, Qt::AlignHCenter);
    noConnectionLayout->addStretch();

    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_titleLabel);
    titles->addWidget(m_infoLabel);
    titleRow->addLayout(titles, 1);
    titleRow->addWidget(m_actionButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(titleRow);
    layout->addWidget(m_refreshStatusLabel);
    layout->addWidget(m_banner);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progressPlaceholder, 1);
    layout->addWidget(m_noConnectionPlaceholder, 1);

    m_timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kStatusLineRefresh));
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { updateUI(); });

    QPointer<ConnectionDetailsViewController> weakSelf(this);
    if (m_provider)
        m_refreshToken = m_provider->refreshNotifier()->registerBlock([weakSelf] {
            DispatchQueue::main()->async([weakSelf] {
                if (weakSelf)
                    weakSelf->reloadHosts();
            });
        });
    reloadHosts();
    updateUI();
}

ConnectionDetailsViewController::~ConnectionDetailsViewController() = default;

std::string ConnectionDetailsViewController::tabTitle() { return AdvancedStrings::connectionDetails(); }

void ConnectionDetailsViewController::reloadHosts()
{
    if (!m_provider)
        return;
    QPointer<ConnectionDetailsViewController> weakSelf(this);
    m_provider->load(ResultsPage{10, 0}, [weakSelf](Provider<HostEntry>::Sections sections, std::optional<Error>) {
        std::vector<HostEntry> hosts = sections.empty() ? std::vector<HostEntry>() : std::move(sections.front());
        DispatchQueue::main()->async([weakSelf, hosts = std::move(hosts)]() mutable {
            if (weakSelf)
                weakSelf->hostsDidLoad(std::move(hosts));
        });
    });
}

void ConnectionDetailsViewController::hostsDidLoad(std::vector<HostEntry> hosts)
{
    m_hosts = std::move(hosts);
    reloadTable();
    m_viewModel->updateRefreshStatus();
    updateUI();
}

void ConnectionDetailsViewController::reloadTable()
{
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_hosts.size()));
    for (int row = 0; row < static_cast<int>(m_hosts.size()); ++row) {
        const auto& entry = m_hosts[static_cast<std::size_t>(row)];
        auto hostModel = HostRowModels::hostCell(entry, *m_viewModel);
        auto* hostCell = new QWidget;
        auto* icon = new QLabel(hostCell);
        icon->setPixmap(hostIcon(hostModel.imageName));
        icon->setToolTip(QString::fromStdString(hostModel.imageName));
        AccessibilityIdentifier::set(*icon, "HostCell-Icon");
        auto* name = new QLabel(QString::fromStdString(hostModel.name), hostCell);
        name->setTextFormat(Qt::PlainText);
        AccessibilityIdentifier::set(*name, "HostCell-Title");
        auto* domain = secondaryLabel(hostModel.url, hostCell);
        AccessibilityIdentifier::set(*domain, "HostCell-Subtitle");
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(domain);
        auto* hostLayout = new QHBoxLayout(hostCell);
        hostLayout->setContentsMargins(4, 2, 4, 2);
        hostLayout->addWidget(icon);
        hostLayout->addLayout(texts, 1);
        m_table->setCellWidget(row, hostnameColumn, hostCell);

        auto statusModel = HostRowModels::statusCell(entry, *m_viewModel);
        auto* statusCell = new QWidget;
        auto* statusText = new QLabel(QString::fromStdString(statusModel.text), statusCell);
        AccessibilityIdentifier::set(*statusText, "HostStatusCell-Status");
        const char* colour = statusModel.style == HostStatusCellViewModel::Style::connected ? "2e9d4f"
                             : statusModel.style == HostStatusCellViewModel::Style::error   ? "c60000"
                                                                                            : "4a4a4a";
        statusText->setStyleSheet(QStringLiteral("QLabel { color: #%1; }").arg(colour));
        auto* info = new QLabel(statusCell);
        info->setPixmap(infoIcon());
        AccessibilityIdentifier::set(*info, "HostStatusCell-InfoIcon");
        info->setVisible(statusModel.showsInfoIcon);
        if (auto tooltip = HostRowModels::tooltip(entry))
            info->setToolTip(QString::fromStdString(tooltip->title.empty() ? tooltip->message : tooltip->title + "\n" + tooltip->message));
        auto* statusLayout = new QHBoxLayout(statusCell);
        statusLayout->setContentsMargins(4, 2, 4, 2);
        statusLayout->addWidget(statusText);
        statusLayout->addWidget(info);
        statusLayout->addStretch();
        m_table->setCellWidget(row, statusColumn, statusCell);

        auto* latencyCell = new QWidget;
        auto* latency = new QLabel(QString::fromStdString(HostRowModels::latencyText(entry)), latencyCell);
        AccessibilityIdentifier::set(*latency, "HostLatencyCell-Latency");
        auto* more = new QPushButton(QStringLiteral("\u22ef"), latencyCell);
        more->setFlat(true);
        more->setFixedWidth(28);
        AccessibilityIdentifier::set(*more, "HostLatencyCell-MoreButton");
        QObject::connect(more, &QPushButton::clicked, this, [this, row, more] {
            if (auto* menu = contextMenu(row))
                menu->popup(more->mapToGlobal(QPoint(0, 0)));
        });
        auto* latencyLayout = new QHBoxLayout(latencyCell);
        latencyLayout->setContentsMargins(4, 2, 0, 2);
        latencyLayout->addWidget(latency, 1);
        latencyLayout->addWidget(more);
        m_table->setCellWidget(row, latencyColumn, latencyCell);
    }
}

void ConnectionDetailsViewController::updateUI()
{
    const auto& status = m_viewModel->refreshStatus();
    const bool inProgress = status.kind == RefreshStatus::Kind::inProgress;
    m_refreshStatusLabel->setText(QString::fromStdString(m_viewModel->refreshStatusText()));
    m_refreshStatusLabel->setToolTip(status.kind == RefreshStatus::Kind::refreshed || status.kind == RefreshStatus::Kind::noConnection
                                         ? QString::fromStdString(TimestampTooltipFormatter::string(status.date, std::chrono::system_clock::now()))
                                         : QString());
    m_refreshStatusLabel->setVisible(!inProgress);
    m_refreshStatusLabel->setStyleSheet(status.kind == RefreshStatus::Kind::failed ? QStringLiteral("QLabel { color: #c60000; }") : QString());
    m_actionButton->setEnabled(!inProgress && !m_viewModel->isAnyHostConnecting());
    m_progressPlaceholder->setVisible(inProgress);
    m_noConnectionPlaceholder->setVisible(status.kind == RefreshStatus::Kind::noConnection);
    m_table->setVisible(status.kind == RefreshStatus::Kind::refreshed || status.kind == RefreshStatus::Kind::failed);
}

QMenu* ConnectionDetailsViewController::contextMenu(int row)
{
    auto entry = rowItem(m_hosts, row);
    if (!entry)
        return nullptr;
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    AccessibilityIdentifier::set(*m_menu, AccessibilityIdentifier::make(kOwner, "Menu"));
    for (const auto& item : HostRowModels::menu(*entry, *m_viewModel)) {
        auto* action = m_menu->addAction(QString::fromStdString(item.title));
        action->setEnabled(item.enabled);
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString::fromStdString(item.keyEquivalent)));
        const bool connect = item.action == HostRowMenuItem::Action::connect;
        action->setObjectName(QString::fromStdString(AccessibilityIdentifier::make(kOwner, connect ? "Menu-Connect" : "Menu-CopyHostname")));
        QObject::connect(action, &QAction::triggered, this, [this, row, connect] {
            if (connect)
                connectRow(row);
            else
                copyRow(row);
        });
    }
    return m_menu;
}

void ConnectionDetailsViewController::connectRow(int row)
{
    auto entry = rowItem(m_hosts, row);
    if (!entry)
        return;
    QPointer<ConnectionDetailsViewController> weakSelf(this);
    m_viewModel->connect(*entry, [weakSelf] {
        if (weakSelf) {
            weakSelf->reloadTable();
            weakSelf->updateUI();
        }
    });
    reloadTable();
    updateUI();
}

void ConnectionDetailsViewController::copyRow(int row)
{
    if (auto entry = rowItem(m_hosts, row))
        m_viewModel->copyURL(*entry);
}

void ConnectionDetailsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateUI();
    m_timer->start();
}

void ConnectionDetailsViewController::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}
