/*
 * Lays out samples of the interface kit's widgets in one window, each group in a titled box and
 * most samples with an identifier starting "Gallery-". The GalleryWindow constructor fills the
 * left column itself and takes the other two from secondColumn() and thirdColumn(). Widgets are
 * mostly made without a parent and get one when their layout is installed, so the window frees
 * them. The two lists run on fixed data through GenericDataSource: the table screen places cell
 * widgets over its rows, while the plain list shows the model's text.
 */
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

#include "Components/UIKit/DataSource/FileCellViewModel.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/StatusBar/StatusBarItemImages.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Dropdown/OptionsDropdownFace.h"
#include "UI/Kit/Dropdown/OptionsDropdownListViewController.h"
#include "UI/Kit/Dropdown/OptionsWithImageDropdownListViewController.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Refresh/RefreshableScrollView.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"
#include "UI/Kit/Tables/CellDescriptor.h"
#include "UI/Kit/Tables/CheckboxCell.h"
#include "UI/Kit/Tables/DriveStatusCell.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/GenericHeaderTableCell.h"
#include "UI/Kit/Tables/GenericViewController.h"
#include "UI/Kit/Tables/InProgressPlaceholderView.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "UI/Kit/Tables/SkeletonView.h"
#include "UI/Kit/TextFields/CopyableTextField.h"
#include "UI/Kit/TextFields/LinkTextField.h"
#include "UI/Kit/TextFields/TextInputWithButton.h"
#include "UI/Kit/TextFields/TwoStateTextField.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Tooltips/PopoverTooltipView.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/EventBlockingView.h"
#include "UI/Kit/Views/FlippedStackView.h"
#include "UI/Kit/Views/HighlightableView.h"
#include "UI/Kit/Views/PageControl.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "UI/StatusBar/OVStatusBarItem.h"
#include <QMouseEvent>
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Tooltips/ToastNotificationView.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Main/Flows/TooltipsWireframe.h"
#include <QEnterEvent>
#include <QApplication>

namespace {

// Makes a box of one colour for samples that need a given background. A plain child widget paints
// no background of its own, so the auto-fill is what makes the palette's colour show. The box has
// no parent, and the caller must put it into a layout.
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
    // Each state from 0 to 4 gets a column, and the two marks give four rows, 20 images in all.
    // For example, state 3 with poor set and update not set is the third combination, row 2 of
    // column 3.
    for (int state = 0; state <= 4; ++state) {
        int row = 0;
        for (bool poor : {false, true}) {
            for (bool update : {false, true}) {
                // The result is dereferenced in the lines below, so the loops must keep to
                // combinations for which imageName() has a name.
                auto name = StatusBarItemImages::imageName(state, poor, update);
                auto* label = new QLabel;
                label->setPixmap(OVStatusBarItem::imageNamed(*name).pixmap(22, 22));
                // The image's name serves as the tooltip, so a picture in the grid can be traced
                // to its resource by pointing at it.
                label->setToolTip(QString::fromStdString(*name));
                grid->addWidget(label, row++, state);
            }
        }
    }
    return box;
}

// Sets the colours for the enabled, hovered, highlighted and disabled looks in one go, so the
// enabled and the disabled sample differ in the last flag alone.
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
    button->setTextFont(ThemeStyles::openSansFont(OpenSansWeight::semibold, 10));
    button->setEnabled(enabled);
    return button;
}

// Wraps a finished layout in a titled box. setLayout() makes the box the owner of the layout and
// the parent of the widgets in it, so `content` must not already belong to another widget or
// layout.
QGroupBox* section(const QString& title, QLayout* content)
{
    auto* box = new QGroupBox(title);
    box->setLayout(content);
    return box;
}

// A text option for the sample dropdowns. It overrides isEnabled() so that the list can also show
// a row that cannot be chosen.
class GalleryOption final : public DropdownOption {
public:
    GalleryOption(std::string title, bool enabled) : m_title(std::move(title)), m_enabled(enabled) {}
    std::string title() const override { return m_title; }
    bool isEnabled() const override { return m_enabled; }

private:
    std::string m_title;
    bool m_enabled;
};

// An option with a picture, given as an image name. It leaves isEnabled() to the base class, so
// these samples have no disabled row.
class GalleryImageOption final : public DropdownOptionWithImage {
public:
    GalleryImageOption(std::string title, std::string image) : m_title(std::move(title)), m_image(std::move(image)) {}
    std::string title() const override { return m_title; }
    std::string imageName() const override { return m_image; }

private:
    std::string m_title;
    std::string m_image;
};

// The order matters: secondColumn() chooses entries 0 and 1 by index, and the disabled entry is
// last. The number matters too, because the open list there is sized for three rows. The options
// are shared pointers, so copies of the vector refer to the same objects.
std::vector<DropdownOptionItem> galleryOptions()
{
    return {std::make_shared<GalleryOption>("Desktop application", true), std::make_shared<GalleryOption>("Web browser", true),
            std::make_shared<GalleryOption>("Not installed", false)};
}

// Makes a tooltip's controller through its wireframe and shows it as an ordinary widget in the
// page. A nullopt title gives the variant without a heading; the properties not set here keep
// their defaults. release() leaves the caller to place the widget, which gives it a parent.
PopoverTooltipViewController* popoverTooltip(const std::string& identifier, std::optional<std::string> title, std::string message)
{
    auto* tooltip = TooltipsWireframe().instantiator().instantiate<PopoverTooltipViewController>().release();
    AccessibilityIdentifier::set(*tooltip, identifier);
    PopoverTooltipProperties properties;
    properties.title = std::move(title);
    properties.message = std::move(message);
    tooltip->apply(properties);
    return tooltip;
}

// The right-hand column: dropdowns, popover tooltips and a screen presented over another.
QVBoxLayout* secondColumn()
{
    auto* column = new QVBoxLayout;
    auto* dropdowns = new QVBoxLayout;
    // One set of options serves the three text lists below: the working dropdown, the disabled one
    // and the list shown open.
    auto options = galleryOptions();
    auto* face = new OptionsDropdownFace;
    DropdownWireframe lists;
    auto* list = lists.instantiator().instantiate<OptionsDropdownListViewController>(options).release();
    // The first list is also told about its face, the same face that the dropdown gets in the next
    // step; the disabled sample below goes without this link.
    list->setFace(face);
    auto* dropdown = new Dropdown<DropdownOptionItem>(face, list, ThemeProvider::shared());
    dropdown->setObjectName("Gallery-OptionsDropdown");
    dropdown->setFaceAccessibility("Gallery-OptionsDropdownFace");
    // The sample starts with "Desktop application" chosen, and Notify::no marks this as a choice
    // that is not to be announced.
    dropdown->choose(options[0], Dropdown<DropdownOptionItem>::Notify::no);
    dropdown->setFixedWidth(220);
    dropdowns->addWidget(dropdown);
    auto* disabledFace = new OptionsDropdownFace;
    auto* disabled = new Dropdown<DropdownOptionItem>(disabledFace, lists.instantiator().instantiate<OptionsDropdownListViewController>(options).release(),
                                                   ThemeProvider::shared());
    disabled->setObjectName("Gallery-OptionsDropdownDisabled");
    // "Web browser" is chosen before the dropdown is disabled, so the disabled look is shown with
    // a value in it.
    disabled->choose(options[1], Dropdown<DropdownOptionItem>::Notify::no);
    disabled->setDropdownEnabled(false);
    disabled->setFixedWidth(220);
    dropdowns->addWidget(disabled);
    // The list as it shows when open (here in place rather than in its own window).
    auto* openList = lists.instantiator().instantiate<OptionsDropdownListViewController>(options).release();
    openList->setAccessibility("Gallery-OptionsDropdownList");
    // Three rows, one for each option, plus 2. If galleryOptions() gains or loses an entry, the
    // factor has to follow.
    openList->setFixedSize(200, 3 * OptionsDropdownListViewController::kDefaultRowHeight + 2);
    auto* openLists = new QHBoxLayout;
    openLists->addWidget(openList);
    // The options with an image, as open, at a fixed width.
    auto* imageList = lists.instantiator()
                          .instantiate<OptionsWithImageDropdownListViewController>(std::vector<DropdownOptionItem>{
                              std::make_shared<GalleryImageOption>("Word processor", "mime_word"),
                              std::make_shared<GalleryImageOption>("Spreadsheet", "mime_excel"),
                              std::make_shared<GalleryImageOption>("Presentation", "mime_powerpoint")})
                          .release();
    imageList->setAccessibility("Gallery-OptionsWithImageDropdownList");
    imageList->setListWidth(180);
    // The width is read back from sizeHint() after setListWidth() rather than written again as
    // 180, so the list's own idea of its total width counts. The height again allows for the three
    // options given above.
    imageList->setFixedSize(imageList->sizeHint().width(), 3 * OptionsDropdownListViewController::kDefaultRowHeight + 2);
    openLists->addWidget(imageList);
    openLists->addStretch();
    dropdowns->addLayout(openLists);
    column->addWidget(section("Dropdowns", dropdowns));

    auto* tips = new QHBoxLayout;
    // Aligned to the top, the two tooltips keep their own heights; without it the layout would
    // stretch the shorter one to match the other.
    tips->addWidget(popoverTooltip("Gallery-PopoverTooltipWithTitle", "Skipped files",
                                   "Files that could not be uploaded are listed here."), 0, Qt::AlignTop);
    tips->addWidget(popoverTooltip("Gallery-PopoverTooltipWithoutTitle", std::nullopt, "Opens the file in the desktop application."),
                    0, Qt::AlignTop);
    tips->addStretch();
    column->addWidget(section("Popover tooltips", tips));

    auto* fields = new QGridLayout;
    auto* search = new TextInputWithButton;
    AccessibilityIdentifier::set(*search, "Gallery-TextInputWithButton");
    search->textField().setPlaceholderText("Search in Orvane");
    fields->addWidget(search, 0, 0);
    auto* searching = new TextInputWithButton;
    AccessibilityIdentifier::set(*searching, "Gallery-TextInputWithButtonProgress");
    searching->textField().setText("Roadmap");
    // The same control as the first one, but with text in it and its progress showing, so both
    // looks can be compared side by side.
    searching->showProgress();
    fields->addWidget(searching, 0, 1);
    auto* secure = new CopyableTextField(CopyableTextField::Kind::secure);
    AccessibilityIdentifier::set(*secure, "Gallery-CopyableSecureTextField");
    secure->setText("password");
    secure->setStyleSheet("QLineEdit { background: #ffffff; border: 1px solid #cccccc; padding: 2px 8px; }");
    fields->addWidget(secure, 1, 0);
    auto* link = new LinkTextField("Read the help article for details");
    AccessibilityIdentifier::set(*link, "Gallery-LinkTextField");
    // The phrase given here occurs in the sentence passed to the constructor; keep the two in step
    // when either text changes.
    link->setLinkText("help article");
    fields->addWidget(link, 1, 1);
    auto* enabledState = new TwoStateTextField("Connected");
    AccessibilityIdentifier::set(*enabledState, "Gallery-TwoStateTextField");
    // Both samples get the same pair of colours. The "Disconnected" one below differs in being
    // disabled, which brings out the second colour.
    enabledState->setEnabledColor(paletteColor("333333"));
    enabledState->setDisabledColor(paletteColor("8d8d8d"));
    fields->addWidget(enabledState, 2, 0);
    auto* disabledState = new TwoStateTextField("Disconnected");
    AccessibilityIdentifier::set(*disabledState, "Gallery-TwoStateTextFieldDisabled");
    disabledState->setEnabledColor(paletteColor("333333"));
    disabledState->setDisabledColor(paletteColor("8d8d8d"));
    disabledState->setEnabled(false);
    fields->addWidget(disabledState, 2, 1);
    column->addWidget(section("Text fields", fields));

    // A pull-to-refresh list at rest: the indicator areas above and below are out of sight.
    auto* refreshable = new RefreshableScrollView;
    AccessibilityIdentifier::set(*refreshable, "Gallery-RefreshableScrollView");
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    for (const char* row : {"/Plans/Roadmap.docx", "/Plans/Budget.xlsx", "/Photos/Team.png", "/Notes/Meeting.txt"})
        rowsLayout->addWidget(new QLabel(row));
    // The document is handed over with its four rows already in its layout.
    refreshable->setDocument(rows);
    refreshable->setFixedSize(300, 70);
    auto* pull = new QHBoxLayout;
    pull->addWidget(refreshable);
    pull->addStretch();
    column->addWidget(section("Pull to refresh", pull));

    // A screen presented over another: the controls underneath are disabled while it is there.
    auto* presenter = new BaseViewController;
    AccessibilityIdentifier::set(*presenter, "Gallery-Presenter");
    presenter->setFixedSize(300, 110);
    auto* underneath = new QVBoxLayout(presenter);
    underneath->addWidget(new QLabel("Screen underneath"));
    underneath->addWidget(new QCheckBox("Keep offline"));
    auto* presented = new QWidget;
    AccessibilityIdentifier::set(*presented, "Gallery-PresentedScreen");
    // WA_StyledBackground has the style paint the background that the sheet describes. The rule is
    // tied to the object name, so it colours this screen and not the widgets inside it, and at
    // 0.85 opacity the screen underneath shows through faintly.
    presented->setAttribute(Qt::WA_StyledBackground);
    presented->setStyleSheet("#Gallery-PresentedScreen { background: rgba(38, 50, 56, 0.85); } QLabel { color: #ffffff; }");
    auto* over = new QVBoxLayout(presented);
    auto* overLabel = new QLabel("Presented over it");
    overLabel->setAlignment(Qt::AlignCenter);
    over->addWidget(overLabel);
    // Called once both screens are complete, so that the label and the checkbox are already
    // children of the presenter when the other screen goes over them.
    presenter->present(presented, false);
    auto* presentation = new QHBoxLayout;
    presentation->addWidget(presenter);
    presentation->addStretch();
    column->addWidget(section("Presentation", presentation));

    column->addStretch();
    return column;
}

// A row of the sample table. The folder, name and kind go into the file cell, where the kind picks
// the icon, and keepOffline is the state of the checkbox cell.
struct GalleryFile {
    std::string folder;
    std::string name;
    int kind = 0;
    bool keepOffline = false;
};

// A list screen with its title bar: file cells and checkbox cells made through their descriptors, the
// column titles in the generic header, the theme applied after it shows.
class GalleryTableScreen final : public GenericViewController {
public:
    // Builds the screen in a fixed order: first the widgets, which are handed to the base class,
    // then the columns and cells, then the model and the hooks that place the cells, and last the
    // reload that fills the table. The sample data are two sections, with two files and one.
    GalleryTableScreen()
        : m_source(std::make_shared<GenericDataSource<GalleryFile>>(
              std::make_shared<FixedProvider<GalleryFile>>(FixedProvider<GalleryFile>::Sections{
                  {{"/Plans", "Roadmap.pdf", 0, true}, {"/Plans/Finance", "Budget 2027.xlsx", 2, false}},
                  {{"/Photos", "Team offsite.png", 7, true}}}),
              ResultsPage{}))
    {
        AccessibilityIdentifier::set(*this, "Gallery-TableScreen");
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet("#Gallery-TableScreen { background: #ffffff; }");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* header = new QWidget;
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(12, 0, 12, 0);
        auto* title = new QLabel;
        auto* button = new GenericActionButton;
        headerLayout->addWidget(title);
        headerLayout->addStretch();
        headerLayout->addWidget(button);
        layout->addWidget(header);
        auto* table = new GenericTableView;
        table->setObjectName("Gallery-GenericTableView");
        // Neither scroll bar shows, so the rows should fit into the height that thirdColumn()
        // gives the screen.
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setFrameShape(QFrame::NoFrame);
        layout->addWidget(table, 1);
        // The base class has to know these parts before the rest runs: setTexts(),
        // configureTableView() and placeCells() reach them through its accessors instead of
        // through members here.
        setHeaderView(header);
        setTitleLabel(title);
        setActionButton(button);
        setTableView(table);
        setThemeProvider(ThemeProvider::shared());

        auto& columns = m_source->columnRegistry();
        // Both columns supply empty text because their contents are drawn by the cell widgets from
        // m_cells. They are registered all the same, so that the data source knows the columns;
        // the identifiers must match those given to m_cells and to place().
        columns.registerColumn("fileColumn", [](const GalleryFile&, const IndexPath&) { return CellContents{"", std::nullopt, ""}; });
        columns.registerColumn("offlineColumn", [](const GalleryFile&, const IndexPath&) { return CellContents{"", std::nullopt, ""}; });
        columns.registerSectionHeader([](int section, const std::vector<GalleryFile>&) {
            return CellContents{section == 0 ? "Documents" : "Pictures", std::nullopt, "Gallery-SectionHeader"};
        });
        // A section without entries gets a header of height 0 and so takes no room; one with
        // entries gets 24.
        m_source->setHeightSpecifier([](int, const std::vector<GalleryFile>& entries) { return entries.empty() ? 0.0 : 24.0; });
        // The style callback captures the theme by value, because the descriptor is kept in
        // m_cells and is used after this constructor has returned.
        auto theme = ThemeProvider::shared()->currentTheme();
        auto fileCell = CellDescriptor<FileCellViewModel>::make<FileCell>(
            [theme](FileCell& cell, const FileCellViewModel&, const IndexPath&) { ThemeStyles::applyFileCellStyle(theme, cell); });
        // Turns a file into what its cell shows. The icon is asked for with an empty extension, so
        // the kind alone tells the files apart: 0, 2 and 7 in the sample data.
        m_cells.registerColumn<FileCellViewModel>("fileColumn", fileCell, [](const GalleryFile& file, const IndexPath&) {
            return FileCellViewModel{file.folder, file.name, Thumbnail::mimeIcon("", file.kind), std::nullopt};
        });
        m_cells.registerColumn<bool>("offlineColumn", CellDescriptor<bool>::make<CheckboxCell>(),
                                     [](const GalleryFile& file, const IndexPath&) { return file.keepOffline; });
        m_model = new HeaderTitles(m_source, this);
        // Set before the modelReset connection below. Qt calls slots in the order they were
        // connected, so the view handles a reset first and placeCells() then works on the fresh
        // rows instead of having its spans wiped.
        table->setModel(m_model);
        table->setReloadHook([this] { placeCells(); });
        QObject::connect(m_model, &QAbstractItemModel::modelReset, this, [this] { placeCells(); });
        // Comes last, when the model, the table and both hooks are in place, so that the first
        // load already leads to placed cells. No completion is needed.
        m_source->reload(nullptr);
    }
    void setTexts() override
    {
        titleLabel()->setText("Recent files");
        actionButton()->setText("Open folder");
    }
    // The base class configures the table first, and the adjustments for this screen follow so
    // that they are not overwritten. The file column gets 250, and the second title is centred
    // over its checkboxes.
    void configureTableView() override
    {
        GenericViewController::configureTableView();
        tableView()->setColumnWidth(0, 250);
        headerCell()->aligned(1, Qt::AlignHCenter);
    }

private:
    // The columns' titles in place of their identifiers.
    class HeaderTitles final : public GenericDataSourceModel<GalleryFile> {
    public:
        HeaderTitles(std::shared_ptr<GenericDataSource<GalleryFile>> source, QObject* parent)
            : GenericDataSourceModel(std::move(source), TableViewController::kRowHeight, parent)
        {
        }
        // Hides the text of item rows, which would otherwise show behind the cell widgets. Asking
        // the index for kHeaderRole comes back into this method with that role, skips the
        // condition and is answered by the base class, so the call does not repeat itself.
        QVariant data(const QModelIndex& index, int role) const override
        {
            // The cells draw item rows themselves; header rows keep their text.
            if (role == Qt::DisplayRole && !index.data(kHeaderRole).toBool())
                return {};
            return GenericDataSourceModel::data(index, role);
        }
        QVariant headerData(int section, Qt::Orientation orientation, int role) const override
        {
            // The table has two columns, so whatever is not the first is the offline column.
            if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
                return section == 0 ? QString("FILE") : QString("OFFLINE");
            return GenericDataSourceModel::headerData(section, orientation, role);
        }
    };
    // Brings the table into line with the current rows of the data source: heights, header spans
    // and cell widgets. It runs after each model reset and from the table's reload hook, and can
    // be repeated because it sets the same values again.
    void placeCells()
    {
        for (int row = 0; row < m_source->numberOfRows(); ++row) {
            // kRowHeight is the height for rows that have none of their own. The source answers
            // with a floating-point value and the cast cuts off a fraction; the header height of
            // 24.0 becomes 24.
            tableView()->setRowHeight(row, static_cast<int>(m_source->heightOfRow(row, TableViewController::kRowHeight)));
            // A section header covers both columns, so its title is not cut off at the edge of the
            // first. The path is tested before use because the source may have none for a row.
            if (auto path = m_source->indexPathForRow(row); path && path->kind == IndexPath::Kind::header)
                tableView()->setSpan(row, 0, 1, 2);
        }
        // The identifiers are listed in the order of the table's columns, the file first and the
        // checkbox second.
        m_cells.place(*tableView(), *m_source, {"fileColumn", "offlineColumn"});
    }

    std::shared_ptr<GenericDataSource<GalleryFile>> m_source;
    CellColumnRegistry<GalleryFile> m_cells;
    // Owned by the screen as its Qt parent, not through this pointer. The model is also given a
    // shared pointer to the data source.
    HeaderTitles* m_model = nullptr;
};

// The right-most column: the table screen, hover buttons, the toast and the pointer-blocking overlay.
QVBoxLayout* thirdColumn()
{
    auto* column = new QVBoxLayout;
    auto* screen = new GalleryTableScreen;
    screen->setFixedHeight(300);
    auto* screenLayout = new QVBoxLayout;
    screenLayout->addWidget(screen);
    column->addWidget(section("Table screen", screenLayout));

    const Theme& theme = ThemeProvider::shared()->currentTheme();
    auto* buttons = new QGridLayout;
    auto* link = new HoverableButton("Open the help article");
    AccessibilityIdentifier::set(*link, "Gallery-HoverableButton");
    // The style is looked up by name and dereferenced at once, so the theme must define
    // "helpButtonStyle"; the same holds for the name used for the disabled button below.
    ThemeStyles::apply(*theme.buttonTitleStyle("helpButtonStyle"), *link);
    buttons->addWidget(link, 0, 0);
    auto* hovered = new HoverableButton("Hovered: underlined");
    AccessibilityIdentifier::set(*hovered, "Gallery-HoverableButtonHovered");
    ThemeStyles::apply(*theme.buttonTitleStyle("helpButtonStyle"), *hovered);
    // A made-up enter event puts the button into its hovered look without a pointer. sendEvent()
    // delivers it before it returns, so the event can live on the stack; postEvent() would need
    // one on the heap.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(hovered, &enter);
    buttons->addWidget(hovered, 0, 1);
    auto* disabled = new HoverableButton("Disabled");
    AccessibilityIdentifier::set(*disabled, "Gallery-HoverableButtonDisabled");
    ThemeStyles::apply(*theme.buttonTitleStyle("preferencesHoverableButtonStyle"), *disabled);
    disabled->setEnabled(false);
    buttons->addWidget(disabled, 1, 0);
    auto* cursorAware = new CursorAwareButton("Cursor-aware button");
    AccessibilityIdentifier::set(*cursorAware, "Gallery-CursorAwareButton");
    buttons->addWidget(cursorAware, 1, 1);
    // The same kind of cell as in the table's offline column, here on its own and configured
    // directly with its value.
    auto* checkbox = new CheckboxCell;
    checkbox->setObjectName("Gallery-CheckboxCellView");
    checkbox->configure(true);
    buttons->addWidget(checkbox, 2, 0, Qt::AlignLeft);
    column->addWidget(section("Hover buttons and checkbox cell", buttons));

    auto* toasts = new QVBoxLayout;
    auto* toast = new ToastNotificationView;
    AccessibilityIdentifier::set(*toast, "Gallery-ToastNotification");
    toast->label()->setText("The link was copied to the clipboard.");
    ThemeStyles::apply(theme.toastNotificationStyle(), *toast);
    toasts->addWidget(toast);
    column->addWidget(section("Toast", toasts));

    // A screen under an overlay that takes no clicks: the controls show but cannot be operated.
    auto* blocked = new QWidget;
    blocked->setObjectName("Gallery-BlockedContent");
    blocked->setFixedHeight(48);
    auto* blockedLayout = new QHBoxLayout(blocked);
    blockedLayout->addWidget(new QLabel("Under an overlay"));
    blockedLayout->addWidget(new QCheckBox("Keep offline"));
    // Created after the label and the checkbox as a child of the same widget, so it lies above
    // them in the stacking order. It is not in the layout, which would set it beside them, and
    // therefore gets its geometry by hand; its height of 48 repeats the fixed height of the
    // content.
    auto* overlay = new EventBlockingView(blocked);
    overlay->setObjectName("Gallery-EventBlockingView");
    overlay->setAttribute(Qt::WA_StyledBackground);
    // The tint at 0.15 opacity makes the overlay visible while the controls beneath can still be
    // read.
    overlay->setStyleSheet("#Gallery-EventBlockingView { background: rgba(38, 50, 56, 0.15); }");
    overlay->setGeometry(0, 0, 400, 48);
    auto* blockedSection = new QVBoxLayout;
    blockedSection->addWidget(blocked);
    column->addWidget(section("Pointer-blocking overlay", blockedSection));

    auto* loading = new QVBoxLayout;
    auto* placeholder = new InProgressPlaceholderView(QSize(400, 110));
    placeholder->setObjectName("Gallery-InProgressPlaceholder");
    // Repeats the height of 110 given to the constructor, so that the column's layout can neither
    // stretch nor squeeze the placeholder.
    placeholder->setFixedHeight(110);
    loading->addWidget(placeholder);
    auto* highlights = new QHBoxLayout;
    // Two equal rows, the second of them highlighted, so both backgrounds can be seen at once.
    for (bool highlighted : {false, true}) {
        auto* view = new HighlightableView;
        view->setObjectName(highlighted ? "Gallery-HighlightableViewHighlighted" : "Gallery-HighlightableView");
        view->setFixedHeight(28);
        view->setBackgroundColor(QColor(Qt::white));
        view->setHighlightedColor(paletteColor("f1f1f1"));
        auto* label = new QLabel(highlighted ? "Under the pointer" : "Highlightable row", view);
        // The label is a child placed by hand at 8, 6; the view has no layout of its own here.
        label->move(8, 6);
        if (highlighted) {
            // The highlight is brought about by a move event at 2, 2, inside the view, with no
            // button pressed. As with the hovered button above, it is delivered at once and can
            // live on the stack.
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        highlights->addWidget(view);
    }
    loading->addLayout(highlights);
    column->addWidget(section("Loading rows and highlightable views", loading));
    column->addStretch();
    return column;
}

}  // namespace

// Sets the window's colours and font first, then fills the left column from top to bottom, and
// adds the other two columns at the end. The three columns have the same stretch factor of 1 and
// share spare width evenly.
GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setWindowTitle(kAccessibilityIdentifier);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::WindowText, paletteColor("333333"));
    setPalette(palette);
    setAutoFillBackground(true);
    // Widgets without a font of their own inherit this one. actionButton() sets its own semibold
    // font at the same size.
    setFont(ThemeStyles::openSansFont(OpenSansWeight::regular, 10));
    auto* columns = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout, 1);

    auto* tray = new QHBoxLayout;
    // The same 20 images are shown on a light and on a dark panel, to check that each can be made
    // out on both.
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
    // Pairs of extension and kind for the icon lookup. The last two have no extension, so their
    // icons rest on the kind alone. The kind also ends the object name, as in
    // "Gallery-MimeType-20" for csv, so it must not occur twice in this list.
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
    // Here the column supplies the text itself, and the ordinary table view draws it from the
    // model; no cell widgets are placed as in GalleryTableScreen.
    m_listSource->columnRegistry().registerColumn("pathColumn", [](const std::string& entry, const IndexPath&) {
        return CellContents{entry, std::nullopt, "FileCell-Name"};
    });
    m_listSource->columnRegistry().registerSectionHeader([](int section, const std::vector<std::string>&) {
        return CellContents{section == 0 ? "Documents" : "Pictures", std::nullopt, "SkippedHeaderCell-Title"};
    });
    // The same rule as in the table screen: 24 for a section with entries, 0 for an empty one.
    m_listSource->setHeightSpecifier([](int, const std::vector<std::string>& entries) { return entries.empty() ? 0.0 : 24.0; });
    // The window is the model's parent, so the model lives as long as the window; setModel() below
    // does not take ownership. Rows have a height of 22 here.
    auto* model = new GenericDataSourceModel<std::string>(m_listSource, 22, this);
    auto* table = new QTableView;
    table->setObjectName("Gallery-GenericTable");
    table->setModel(model);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // With both headers hidden there is nothing to drag, and the single column fills the width of
    // the table.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->setFixedHeight(130);
    // The completion runs even when the window has gone by then.
    m_listSource->reload([table = QPointer<QTableView>(table)](std::optional<Error>) {
        // Rows are fitted to their contents from the completion, not straight after setModel(),
        // because the entries are there only once the load has finished.
        if (table)
            table->resizeRowsToContents();
    });
    auto* list = new QVBoxLayout;
    list->addWidget(table);
    layout->addWidget(section("List", list));

    // The tooltip's view alone, without the controller that popoverTooltip() makes for the samples
    // in the second column.
    auto* tooltip = new PopoverTooltipView("Files that could not be uploaded are listed here.");
    AccessibilityIdentifier::set(*tooltip, "Gallery-PopoverTooltip");
    auto* tips = new QHBoxLayout;
    tips->addWidget(tooltip);
    layout->addWidget(section("Tooltip", tips));

    // Views stacked from the top left corner: the room they leave stays after the last one.
    auto* stack = new FlippedStackView(Qt::Horizontal);
    AccessibilityIdentifier::set(*stack, "Gallery-FlippedStackView");
    stack->setFixedHeight(26);
    stack->setAttribute(Qt::WA_StyledBackground);
    stack->setStyleSheet("#Gallery-FlippedStackView { background: #f1f1f1; }");
    // Of the fixed height of 26, the insets of 4 above and below leave 18 for the labels. The
    // first label starts 8 from the left, and each following one 12 after the end of the one
    // before.
    stack->setEdgeInsets(QMargins(8, 4, 8, 4));
    stack->setSpacing(12);
    for (const char* text : {"First group", "Second group", "Third group"})
        stack->addArrangedSubview(new QLabel(text));
    auto* stacked = new QVBoxLayout;
    stacked->addWidget(stack);
    layout->addWidget(section("Stack from the top left", stacked));
    // Takes the spare height at the bottom, so the sections above keep their natural size when
    // another column is taller.
    layout->addStretch();
    columns->addLayout(secondColumn(), 1);
    columns->addLayout(thirdColumn(), 1);
    // A starting size only; the window can still be resized.
    resize(1270, 780);
}

// m_listSource is released before the child widgets are deleted, since members go before the
// QWidget base. The model was given its own shared pointer to the source.
GalleryWindow::~GalleryWindow() = default;
