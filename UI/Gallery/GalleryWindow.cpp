#include "UI/Gallery/GalleryWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include "Components/UIKit/StatusBar/StatusBarItemImages.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Platform/UI/OpenSansFonts.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "UI/Kit/DriveStatusCell.h"
#include "UI/Kit/GenericDataSourceModel.h"
#include "UI/Kit/GenericActionButton.h"
#include "UI/Kit/MimeTypeIconView.h"
#include "UI/Kit/PageControl.h"
#include "UI/Kit/PopoverTooltipView.h"
#include "UI/Kit/ProgressIndicators.h"
#include "UI/Kit/SkeletonView.h"
#include "UI/Kit/ThemeQt.h"
#include "UI/StatusBar/OVStatusBarItem.h"

namespace {

QWidget* panel(const QColor& colour, const std::string& identifier)
{
    auto* box = new QWidget;
    AccessibilityIdentifier::set(*box, identifier);
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    return box;
}

// The tray images of every state and mark on a panel of the given colour.
QWidget* statusImagesPanel(const QColor& colour, const std::string& identifier)
{
    auto* box = panel(colour, identifier);
    auto* grid = new QGridLayout(box);
    for (int state = 0; state <= 4; ++state) {
        int row = 0;
        for (bool poor : {false, true}) {
            for (bool update : {false, true}) {
                auto name = StatusBarItemImages::imageName(state, poor, update);
                auto* label = new QLabel;
                label->setPixmap(OVStatusBarItem::imageNamed(*name).pixmap(22, 22));
                label->setToolTip(QString::fromStdString(*name));
                grid->addWidget(label, row++, state);
            }
        }
    }
    return box;
}

GenericActionButton* actionButton(const QString& title, const std::string& identifier, bool enabled)
{
    auto* button = new GenericActionButton(title);
    AccessibilityIdentifier::set(*button, identifier);
    button->setEnabledBackgroundColor(paletteColor("2189d2"));
    button->setHoverBackgroundColor(paletteColor("3898ec"));
    button->setHighlightBackgroundColor(paletteColor("40a2f0"));
    button->setDisabledBackgroundColor(paletteColor("cecece"));
    button->setTextColor(Qt::white);
    button->setDisabledTextColor(paletteColor("f7f7f7"));
    button->setTextFont(OpenSansFonts::openSansFont(OpenSansWeight::semibold, 10));
    button->setEnabled(enabled);
    return button;
}

QGroupBox* section(const QString& title, QLayout* content)
{
    auto* box = new QGroupBox(title);
    box->setLayout(content);
    return box;
}

}  // namespace

GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setWindowTitle(kAccessibilityIdentifier);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::WindowText, paletteColor("333333"));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(OpenSansFonts::openSansFont(OpenSansWeight::regular, 10));
    auto* layout = new QVBoxLayout(this);

    auto* tray = new QHBoxLayout;
    tray->addWidget(statusImagesPanel(paletteColor("f1f1f1"), "Gallery-StatusImagesLight"));
    tray->addWidget(statusImagesPanel(paletteColor("263238"), "Gallery-StatusImagesDark"));
    layout->addWidget(section("Tray icon (light and dark panels)", tray));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionButton("Connect", "Gallery-ActionButton", true));
    buttons->addWidget(actionButton("Disabled", "Gallery-ActionButtonDisabled", false));
    auto* check = new QCheckBox("Keep offline");
    AccessibilityIdentifier::set(*check, "Gallery-CheckboxCell");
    check->setChecked(true);
    buttons->addWidget(check);
    auto* field = new QLineEdit("Search in Orvane");
    AccessibilityIdentifier::set(*field, "Gallery-TextField");
    buttons->addWidget(field);
    layout->addWidget(section("Buttons and fields", buttons));

    auto* progress = new QVBoxLayout;
    auto* bar = new ProgressBarView;
    AccessibilityIdentifier::set(*bar, "Gallery-ProgressBar");
    bar->setProgress(0.6);
    progress->addWidget(bar);
    auto* indeterminate = new IndeterminateProgressBar;
    AccessibilityIdentifier::set(*indeterminate, "Gallery-IndeterminateProgressBar");
    progress->addWidget(indeterminate);
    auto* spinnerRow = new QHBoxLayout;
    auto* spinner = new SpinnerView;
    AccessibilityIdentifier::set(*spinner, "Gallery-Spinner");
    spinner->setFixedSize(24, 24);
    spinnerRow->addWidget(spinner);
    auto* skeleton = new SkeletonView;
    AccessibilityIdentifier::set(*skeleton, "Gallery-SkeletonView");
    skeleton->setFixedSize(160, 12);
    spinnerRow->addWidget(skeleton);
    auto* pages = new PageControl;
    AccessibilityIdentifier::set(*pages, "Gallery-PageControl");
    pages->setNumberOfPages(4);
    pages->setCurrentPage(1);
    spinnerRow->addWidget(pages);
    spinnerRow->addStretch();
    progress->addLayout(spinnerRow);
    layout->addWidget(section("Progress", progress));

    auto* icons = new QHBoxLayout;
    for (auto [extension, kind] : {std::pair{"pdf", 0}, std::pair{"docx", 1}, std::pair{"xlsx", 2}, std::pair{"mp3", 8},
                                   std::pair{"zip", 11}, std::pair{"csv", 20}, std::pair{"", 22}, std::pair{"", 23}}) {
        auto* icon = new MimeTypeIconView;
        icon->setObjectName(QString("Gallery-MimeType-%1").arg(kind));
        icon->load(Thumbnail::mimeIcon(extension, kind));
        icons->addWidget(icon);
    }
    icons->addStretch();
    layout->addWidget(section("File kinds", icons));

    auto* cells = new QHBoxLayout;
    auto* status = new DriveStatusCell;
    status->setObjectName("Gallery-DriveStatusCell");
    status->configure({"Connected", std::string("Mounted at ~/Orvane/Team")});
    cells->addWidget(status);
    layout->addWidget(section("Cells", cells));

    // A list in sections through the generic data source and its table model.
    m_listSource = std::make_shared<GenericDataSource<std::string>>(
        std::make_shared<FixedProvider<std::string>>(FixedProvider<std::string>::Sections{
            {"/Plans/Roadmap.docx", "/Plans/Budget.xlsx"}, {"/Photos/Team.png"}}),
        ResultsPage{});
    m_listSource->columnRegistry().registerColumn("pathColumn", [](const std::string& entry, const IndexPath&) {
        return CellContents{entry, std::nullopt, "FileCell-Name"};
    });
    m_listSource->columnRegistry().registerSectionHeader([](int section, const std::vector<std::string>&) {
        return CellContents{section == 0 ? "Documents" : "Pictures", std::nullopt, "SkippedHeaderCell-Title"};
    });
    m_listSource->setHeightSpecifier([](int, const std::vector<std::string>& entries) { return entries.empty() ? 0.0 : 24.0; });
    auto* model = new GenericDataSourceModel<std::string>(m_listSource, 22, this);
    auto* table = new QTableView;
    table->setObjectName("Gallery-GenericTable");
    table->setModel(model);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->setFixedHeight(130);
    // The completion runs even when the window has gone by then.
    m_listSource->reload([table = QPointer<QTableView>(table)](std::optional<Error>) {
        if (table)
            table->resizeRowsToContents();
    });
    auto* list = new QVBoxLayout;
    list->addWidget(table);
    layout->addWidget(section("List", list));

    auto* tooltip = new PopoverTooltipView("Files that could not be uploaded are listed here.");
    AccessibilityIdentifier::set(*tooltip, "Gallery-PopoverTooltip");
    auto* tips = new QHBoxLayout;
    tips->addWidget(tooltip);
    layout->addWidget(section("Tooltip", tips));
    layout->addStretch();
    resize(560, 780);
}

GalleryWindow::~GalleryWindow() = default;
