// The list screens' base offscreen: cells made through descriptors and the column registry (one factory
// per reuse identifier, margins empty, rows restyled), the hover tracking and its reports, the click
// dispatch by index path, the row context menu, the placeholder, the title bar and the one theme
// application after the first appearance.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"
#include "UI/Kit/Tables/CellDescriptor.h"
#include "UI/Kit/Tables/CheckboxCell.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tables/GenericDataSourceModel.h"
#include "UI/Kit/Tables/GenericHeaderTableCell.h"
#include "UI/Kit/Tables/GenericViewController.h"
#include "UI/Kit/Tables/MimeTypeIconView.h"
#include "tests/support/QtWidgetTests.h"

namespace {

struct Row {
    std::string name;
    // The default lets the fixture write {"Budget.xlsx"} alone and get a row whose checkbox is
    // off.
    bool keepOffline = false;
};

// A list screen that records what its extension points were called with.
class RecordingScreen : public GenericViewController {
public:
    // One entry per call, in the order they came. The tests clear it before an action and compare
    // the whole list, so an extra, missing or swapped call fails.
    std::vector<std::string> calls;
    // Counted apart from calls, so that a theme application does not disturb the lists the tests
    // compare.
    int themeApplications = 0;

    RecordingScreen()
    {
        // The widgets below are made without a parent. Adding them to the layouts puts them under
        // the screen, which deletes them with itself.
        auto* layout = new QVBoxLayout(this);
        auto* header = new QWidget;
        auto* title = new QLabel;
        auto* button = new GenericActionButton;
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->addWidget(title);
        headerLayout->addWidget(button);
        layout->addWidget(header);
        auto* table = new GenericTableView;
        layout->addWidget(table);
        setHeaderView(header);
        setTitleLabel(title);
        setActionButton(button);
        setTableView(table);
        // Tall enough to leave free space under the five rows, which the hover and menu tests need
        // for their points below the last row.
        resize(400, 500);
    }
    void setTexts() override { titleLabel()->setText("Skipped files"); }
    void applyTheme(const Theme& theme) override
    {
        // The base must still be called: the theme test reads the header's and the button's
        // colours, which its work sets.
        ++themeApplications;
        GenericViewController::applyTheme(theme);
    }
    // flatRow counts over the whole table, header rows included, while didSelectRow below records
    // path.row, which counts within the section. The file Team.png is flat row 4 but row 0 of
    // section 1.
    void highlightRow(const IndexPath& path) override { calls.push_back("highlight " + std::to_string(path.flatRow)); }
    void removeHighlight() override { calls.push_back("removeHighlight"); }
    void mouseMoved(QMouseEvent*, QWidget* cell, const IndexPath& path) override
    {
        // Tells whether the cell handed over is the widget the column was registered with, and not
        // just some cell of the row.
        calls.push_back(std::string("over ") + (dynamic_cast<FileCell*>(cell) ? "FileCell " : "cell ") + std::to_string(path.flatRow));
    }
    void mouseMovedOverNoCell() override { calls.push_back("overNoCell"); }
    void didSelectRow(const IndexPath& path) override { calls.push_back("select " + std::to_string(path.row)); }
    void didClickCell(const IndexPath& path, int column) override
    {
        // The two numbers are the section and the column, not the row: "click item 0/1" is column
        // 1 in section 0.
        calls.push_back("click " + std::string(path.kind == IndexPath::Kind::header ? "header " : "item ") + std::to_string(path.section) +
                        "/" + std::to_string(column));
    }
    void actionButtonClicked() override { calls.push_back("action"); }
    void moveTo(const QPoint& point)
    {
        // The event is sent to the viewport, whose coordinates the row and column positions use.
        // sendEvent delivers it before returning, so calls can be read right afterwards.
        QMouseEvent event(QEvent::MouseMove, QPointF(point), tableView()->viewport()->mapToGlobal(QPointF(point)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tableView()->viewport(), &event);
    }
};

// Two sections, each with a header row 24 high: "Documents" (two files) and "Pictures" (one).
class TableScreens : public testing::Test {
protected:
    void SetUp() override
    {
        offscreenApplication();
        source = std::make_shared<GenericDataSource<Row>>(
            std::make_shared<FixedProvider<Row>>(FixedProvider<Row>::Sections{{{"Roadmap.docx", true}, {"Budget.xlsx"}}, {{"Team.png"}}}),
            ResultsPage{});
        // The height of a section's header row: 24 when the section has entries and 0 when it is
        // empty. Both sections here have entries.
        source->setHeightSpecifier([](int, const std::vector<Row>& entries) { return entries.empty() ? 0.0 : 24.0; });
        // These give the data source plain contents for its columns. The cell widgets come from
        // the separate CellColumnRegistry that registerCells() fills, and the two use the same
        // column names.
        source->columnRegistry().registerColumn("nameColumn", [](const Row& row, const IndexPath&) { return CellContents{row.name, std::nullopt, ""}; });
        source->columnRegistry().registerColumn("pathColumn", [](const Row& row, const IndexPath&) { return CellContents{row.name, std::nullopt, ""}; });
        source->columnRegistry().registerColumn("offlineColumn", [](const Row&, const IndexPath&) { return CellContents{"", std::nullopt, ""}; });
        source->columnRegistry().registerMarginColumn("marginColumn");
        screen = std::make_unique<RecordingScreen>();
        model = new GenericDataSourceModel<Row>(source, TableViewController::kRowHeight, screen.get());
        screen->tableView()->setModel(model);
        bool loaded = false;
        // The reload reports its end through a callback that may come on a later turn. The
        // callback writes to a local variable, so SetUp waits for it before returning.
        source->reload([&](std::optional<Error>) { loaded = true; });
        ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
    }

    // The name and path cells share the FileCell descriptor; the checkbox column its own.
    void registerCells(CellColumnRegistry<Row>& cells)
    {
        // One descriptor serves both columns, so they share a reuse identifier. Its two callbacks
        // note what was styled and configured, and they capture the fixture, so the registry must
        // not outlive it.
        auto fileCell = CellDescriptor<FileCellViewModel>::make<FileCell>(
            [this](FileCell&, const FileCellViewModel& model, const IndexPath&) { styled.push_back(model.name); },
            [this](FileCell&, const IndexPath& path) { configured.push_back(path.flatRow); });
        // The folder is the same for all rows, and there is neither a thumbnail nor a type
        // description, so the cells differ by name alone.
        auto fileModel = [](const Row& row, const IndexPath&) { return FileCellViewModel{"/Plans", row.name, nullptr, std::nullopt}; };
        cells.registerColumn<FileCellViewModel>("nameColumn", fileCell, fileModel);
        cells.registerColumn<FileCellViewModel>("pathColumn", fileCell, fileModel);
        cells.registerColumn<bool>("offlineColumn", CellDescriptor<bool>::make<CheckboxCell>(),
                                   [](const Row& row, const IndexPath&) { return row.keepOffline; });
        cells.registerMargin("marginColumn");
    }
    // The order gives the column numbers used in the tests: 0 name, 1 path, 2 offline, 3 margin.
    // viewAt() takes the column first and the flat row second.
    const std::vector<std::string> columns{"nameColumn", "pathColumn", "offlineColumn", "marginColumn"};

    std::shared_ptr<GenericDataSource<Row>> source;
    std::unique_ptr<RecordingScreen> screen;
    GenericDataSourceModel<Row>* model = nullptr;
    std::vector<std::string> styled;
    std::vector<int> configured;
};

TEST_F(TableScreens, CellsComeFromTheirDescriptorsWithOneFactoryPerReuseIdentifierAndMarginsStayEmpty)
{
    CellColumnRegistry<Row> cells;
    registerCells(cells);
    auto& table = *screen->tableView();
    cells.place(table, *source, columns);
    EXPECT_EQ(table.nibRegistrations(), 2) << "FileCell once for both its columns, CheckboxCell once";
    // Rows: 0 header, 1 Roadmap, 2 Budget, 3 header, 4 Team.
    auto* name = dynamic_cast<FileCell*>(table.viewAt(0, 2));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->nameButton()->text(), "Budget.xlsx");
    EXPECT_EQ(name->nameButton()->objectName(), "FileCell-Title");
    EXPECT_EQ(name->pathButton()->objectName(), "FileCell-Subtitle");
    // Column 2, flat row 1: Roadmap.docx, the one row with keepOffline set.
    auto* offline = dynamic_cast<CheckboxCell*>(table.viewAt(2, 1));
    ASSERT_NE(offline, nullptr);
    EXPECT_TRUE(offline->checkboxButton()->isChecked());
    EXPECT_EQ(table.viewAt(3, 1), nullptr) << "a margin column";
    EXPECT_EQ(table.viewAt(0, 0), nullptr) << "no section descriptor: no header cell";
    EXPECT_EQ(table.viewAt(0, 5), nullptr) << "beyond the last row";
    // Cells are made row by row, the name column before the path column, so each file appears
    // twice. The header rows 0 and 3 are missing, and the checkbox cells have no callback to
    // record them.
    EXPECT_EQ(configured, (std::vector<int>{1, 1, 2, 2, 4, 4}));
    EXPECT_EQ(styled, (std::vector<std::string>{"Roadmap.docx", "Roadmap.docx", "Budget.xlsx", "Budget.xlsx", "Team.png", "Team.png"}));

    // A reset drops the cells; placing again registers nothing new.
    table.reloadData();
    // The table remembers the identifiers it knows across a reset, so the count stays at 2 instead
    // of going to 4.
    cells.place(table, *source, columns);
    EXPECT_EQ(table.nibRegistrations(), 2);
}

TEST_F(TableScreens, ASectionDescriptorMakesTheHeaderCellsAndARegisteredColumnCanBeReplaced)
{
    // The least a cell class offers to be used in a descriptor here: the type of its model, a
    // reuse identifier, a factory and a configure() that takes the model.
    struct HeaderCell : QLabel {
        using Object = SectionHeaderModel<Row>;
        static std::string reuseIdentifier() { return "SkippedHeaderCell"; }
        static HeaderCell* make() { return new HeaderCell; }
        // Section number, then item count: the first section with its two files reads "0: 2".
        void configure(const Object& model) { setText(QString("%1: %2").arg(model.section).arg(model.items.size())); }
    };
    CellColumnRegistry<Row> cells;
    registerCells(cells);
    cells.registerSection(CellDescriptor<SectionHeaderModel<Row>>::make<HeaderCell>());
    int replaced = 0;
    // A second registration under the same name. It answers false for all rows, while the first
    // one would give true for Roadmap.docx, so the checkbox shows which of the two was used.
    cells.registerColumn<bool>("offlineColumn", CellDescriptor<bool>::make<CheckboxCell>(), [&](const Row&, const IndexPath&) {
        ++replaced;
        return false;
    });
    auto& table = *screen->tableView();
    cells.place(table, *source, columns);
    // Flat rows 0 and 3 are the two header rows, and the header cell is looked up in column 0.
    auto* first = dynamic_cast<HeaderCell*>(table.viewAt(0, 0));
    auto* second = dynamic_cast<HeaderCell*>(table.viewAt(0, 3));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), "0: 2");
    EXPECT_EQ(second->text(), "1: 1");
    EXPECT_FALSE(dynamic_cast<CheckboxCell*>(table.viewAt(2, 1))->checkboxButton()->isChecked()) << "the last registration wins";
    // How often the model function is asked is left open. What counts is that the replacement was
    // asked at all.
    EXPECT_GT(replaced, 0);
}

TEST_F(TableScreens, AStylerWithoutStylingStillAcceptsItsOwnCellsAndTheTypeErasedOneHandsTheModelBack)
{
    auto descriptor = CellDescriptor<bool>::make<CheckboxCell>();
    AnyCellDescriptor erased(descriptor);
    EXPECT_EQ(erased.reuseIdentifier(), "CheckboxCell");
    auto& table = *screen->tableView();
    // The builder gets its cell through the table's registered factory, so this has to come first.
    // The next death test shows the process ending when it is left out.
    table.registerNib(erased.nib(), erased.reuseIdentifier());
    // The model travels as std::any and must hold exactly the descriptor's type, here bool. The
    // built cell belongs to the caller.
    std::unique_ptr<QWidget> cell(erased.cellBuilder(table, std::any(true), IndexPath{}));
    ASSERT_NE(dynamic_cast<CheckboxCell*>(cell.get()), nullptr);
    EXPECT_TRUE(static_cast<CheckboxCell*>(cell.get())->checkboxButton()->isChecked());
    // The model says false but the box stays checked: the model's value is applied when a cell is
    // built, not when it is styled.
    erased.cellStyler(cell.get(), std::any(false), IndexPath{});  // no styler: nothing changes
    EXPECT_TRUE(static_cast<CheckboxCell*>(cell.get())->checkboxButton()->isChecked());
}

TEST_F(TableScreens, CellsOfTheWrongClassOrAnUnregisteredColumnStopTheProcess)
{
    // In this style the child process starts the test program again and runs this test from its
    // beginning, which suits a process that may have other threads, unlike a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto& table = *screen->tableView();
    auto descriptor = CellDescriptor<bool>::make<CheckboxCell>();
    // The descriptor itself is in order. What is missing is its factory, as nothing was registered
    // with this table.
    EXPECT_DEATH(descriptor->cellBuilder()(table, true, IndexPath{}), "Cell could not be initialized");
    // A widget of another class than the descriptor's. The styler checks the class before the
    // missing styling could make it a harmless call.
    QLabel other;
    EXPECT_DEATH(descriptor->cellStyler()(&other, true, IndexPath{}), "Could not style cell");
    CellColumnRegistry<Row> cells;
    EXPECT_DEATH(cells.view(table, Row{"x"}, "sizeColumn", IndexPath{}), "No column was registered for sizeColumn");
}

TEST_F(TableScreens, HoverTrackingIsInstalledOnceReportsTheCellUnderThePointerAndEndsWithTheScreensHiding)
{
    CellColumnRegistry<Row> cells;
    registerCells(cells);
    screen->show();
    cells.place(*screen->tableView(), *source, columns);
    auto& table = *screen->tableView();
    // Row and column positions mean something only after the table has been laid out, so the test
    // waits for the viewport to get a height.
    ASSERT_TRUE(processEventsUntil([&] { return table.viewport()->height() > 0; }));
    // Five pixels past the row's and the column's edges, to land inside the cell and not on a
    // border.
    int rowTwo = table.rowViewportPosition(2) + 5;
    int nameColumn = table.columnViewportPosition(0) + 5;

    // Highlighting off: the cell under the pointer is still reported, no highlight changes.
    screen->setHighlightTracking(true);
    screen->calls.clear();
    screen->moveTo({nameColumn, rowTwo});
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"over FileCell 2"}));

    screen->setEnableHighlighting(true);
    // If the second call installed another tracking, the list below would hold each entry twice.
    screen->setHighlightTracking(true);  // still one tracking
    screen->calls.clear();
    screen->moveTo({nameColumn, rowTwo});
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"highlight 2", "over FileCell 2"}));
    screen->calls.clear();
    // Row 4 is the last one: its top plus the row height is the end of the table, and 20 more is
    // in the free space under it.
    screen->moveTo({nameColumn, table.rowViewportPosition(4) + TableViewController::kRowHeight + 20});  // below the last row
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"removeHighlight", "overNoCell"}));

    screen->hide();
    EXPECT_FALSE(screen->isHighlightTracking());
    screen->calls.clear();
    screen->moveTo({nameColumn, rowTwo});
    EXPECT_TRUE(screen->calls.empty()) << "no hover reports while hidden";
    // Showing the screen again has to bring the tracking back by itself, with no new call to
    // setHighlightTracking().
    screen->show();
    EXPECT_TRUE(screen->isHighlightTracking());
}

TEST_F(TableScreens, EndingTheTrackingLeavesTheViewportsOwnMouseTrackingAlone)
{
    auto& viewport = *screen->tableView()->viewport();
    // Stands for another user of the viewport who needs mouse tracking. Ending the hover tracking
    // must restore the earlier state, not simply switch it off.
    viewport.setMouseTracking(true);
    screen->setHighlightTracking(true);
    screen->setHighlightTracking(false);
    EXPECT_TRUE(viewport.hasMouseTracking());
}

TEST_F(TableScreens, ClicksBecomeIndexPathsAndSectionHeadersAreNeverSelected)
{
    struct Case {
        const char* name;
        int row;
        int column;
        std::vector<std::string> calls;
    };
    // The rows are flat rows and -1 means none. A click is reported when both row and column are
    // valid, and a selection follows it when the row is an item. Flat row 2 is the second file, so
    // it gives "select 1". A valid row without a column can still be selected, but a column
    // without a row gives nothing.
    const Case cases[] = {
        {"an item's cell", 2, 1, {"click item 0/1", "select 1"}},
        {"a section header", 3, 0, {"click header 1/0"}},
        {"an item row outside the columns", 4, -1, {"select 0"}},
        {"the column header", -1, 1, {}},
        {"nowhere", -1, -1, {}},
    };
    // Click handling needs the view set up but not visible, so the screen is loaded without being
    // shown.
    screen->loadViewIfNeeded();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->calls.clear();
        screen->handleClick(c.row, c.column);
        EXPECT_EQ(screen->calls, c.calls);
    }
}

class MenuDelegate : public GenericTableViewContextMenuDelegate {
public:
    std::vector<IndexPath> asked;
    // Makes a new menu on each request and hands it to the caller, so the delegate keeps just the
    // path it was asked about.
    std::unique_ptr<QMenu> menuForRow(GenericTableView&, const IndexPath& path) override
    {
        asked.push_back(path);
        auto menu = std::make_unique<QMenu>();
        menu->addAction("Open");
        return menu;
    }
};

TEST_F(TableScreens, TheContextMenuComesFromTheDelegateForARightClickOnARow)
{
    auto& table = *screen->tableView();
    screen->show();
    ASSERT_TRUE(processEventsUntil([&] { return table.viewport()->height() > 0; }));
    // Flat row 3 is the header of the second section, so the test also shows that header rows can
    // have a menu.
    const QPoint header(5, table.rowViewportPosition(3) + 5);
    EXPECT_EQ(table.menuForEvent(header, true), nullptr) << "no delegate: the platform's menu";
    MenuDelegate delegate;
    table.setContextMenuDelegate(&delegate);
    EXPECT_NE(table.menuForEvent(header, true), nullptr);
    ASSERT_EQ(delegate.asked.size(), 1u);
    // Row 0 of section 1 at flat row 3.
    EXPECT_EQ(delegate.asked[0], (IndexPath{0, 1, 3, IndexPath::Kind::header}));
    EXPECT_EQ(table.menuForEvent(header, false), nullptr) << "not a right click";
    EXPECT_EQ(table.menuForEvent(QPoint(5, table.viewport()->height() - 2), true), nullptr) << "below the last row";
    // Still one request: the left click and the point below the rows were turned down before the
    // delegate was asked.
    EXPECT_EQ(delegate.asked.size(), 1u);
    // The delegate is a local that ends before the fixture's table, so the table must let go of
    // its pointer first.
    table.setContextMenuDelegate(nullptr);
}

TEST_F(TableScreens, APlaceholderFillsItsContainerAndReplacingItDeletesTheOldOne)
{
    auto* container = new QWidget(screen.get());
    container->setGeometry(0, 0, 300, 200);
    screen->setPlaceholderContainerView(container);
    screen->setHidesPlaceholder(false);
    EXPECT_FALSE(container->isHidden());
    // A QPointer turns null when its widget is deleted, which lets the test see the deletion
    // without touching a dead pointer.
    QPointer<QLabel> empty = new QLabel("No skipped files");
    screen->setPlaceholderView(empty);
    EXPECT_EQ(empty->parentWidget(), container);
    screen->show();
    // The label gets the container's size from the layout, which runs after the screen is shown.
    ASSERT_TRUE(processEventsUntil([&] { return empty->width() == 300; }));
    EXPECT_EQ(empty->geometry(), container->rect()) << "pinned to the four edges";
    screen->setPlaceholderView(nullptr);
    EXPECT_EQ(screen->placeholderView(), nullptr);
    // The replaced label goes on a later turn of the event loop, while placeholderView() is
    // already null.
    ASSERT_TRUE(processEventsUntil([&] { return empty.isNull(); })) << "the old placeholder is deleted";
    EXPECT_TRUE(container->findChildren<QLabel*>().isEmpty()) << "nothing installed";
    screen->setHidesPlaceholder(true);
    EXPECT_TRUE(container->isHidden());

    // Without a container a placeholder is only kept.
    screen->setPlaceholderContainerView(nullptr);
    QPointer<QLabel> kept = new QLabel("Loading");
    screen->setPlaceholderView(kept);
    // With no parent widget, Qt would not delete the label along with the screen's children, so
    // the screen has to do that itself. It happens within reset(): the check after it does not
    // wait.
    EXPECT_EQ(kept->parentWidget(), nullptr);
    EXPECT_FALSE(kept->isVisible());
    screen.reset();
    EXPECT_TRUE(kept.isNull()) << "released with its screen";
}

TEST_F(TableScreens, TheTitleBarIsNamedAndSizedAndItsButtonReachesTheScreen)
{
    screen->show();
    EXPECT_EQ(screen->titleLabel()->objectName(), "GenericView-Title");
    EXPECT_EQ(screen->titleLabel()->text(), "Skipped files");
    EXPECT_EQ(screen->actionButton()->objectName(), "GenericView-ActionButton");
    // Equal maximum and minimum fix the bar at 46, whatever the layout would give it.
    EXPECT_EQ(screen->headerView()->maximumHeight(), 46);
    EXPECT_EQ(screen->headerView()->minimumHeight(), 46);
    EXPECT_EQ(screen->tableView()->horizontalHeader()->maximumHeight(), GenericViewController::kColumnHeaderHeight);
    EXPECT_NE(dynamic_cast<GenericHeaderTableCell*>(screen->tableView()->horizontalHeader()), nullptr);
    EXPECT_TRUE(screen->tableView()->horizontalHeader()->isVisible()) << "made while the screen shows, and shown";
    // Showing the screen may already have recorded calls, so they are dropped before the click.
    screen->calls.clear();
    screen->actionButton()->click();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"action"}));
    screen->setDisplaysHeader(false);
    // The header is collapsed through its maximum height, so the layout gives its space to the
    // table.
    EXPECT_EQ(screen->headerView()->maximumHeight(), 0);
}

TEST_F(TableScreens, TheThemeIsAppliedOnceOnTheTurnAfterTheFirstAppearanceAndOnlyWithAProvider)
{
    screen->show();
    // Nothing is expected to happen, so there is no condition to wait for: the event loop runs for
    // the full 50 ms to give a wrong application time to show up.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(screen->themeApplications, 0) << "no provider: unstyled";
    screen->hide();

    auto styled = std::make_unique<RecordingScreen>();
    auto* styledModel = new GenericDataSourceModel<Row>(source, TableViewController::kRowHeight, styled.get());
    styled->tableView()->setModel(styledModel);
    auto provider = ThemeProvider::create();
    styled->setThemeProvider(provider);
    styled->show();
    EXPECT_EQ(styled->themeApplications, 0) << "applied on the next turn of the main queue";
    // Read after show(), so that reloads caused by the appearance itself are not counted with the
    // one the theme brings.
    int reloads = styled->tableView()->reloadCount();
    ASSERT_TRUE(processEventsUntil([&] { return styled->themeApplications == 1; }));
    EXPECT_EQ(styled->tableView()->reloadCount(), reloads + 1) << "rows are read again with the theme";
    auto* header = dynamic_cast<GenericHeaderTableCell*>(styled->tableView()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleColor(), QColor(0x8d, 0x8d, 0x8d));
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(styled->actionButton()->currentBackgroundColor(), QColor(0x38, 0x98, 0xec));
    styled->hide();
    styled->show();
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(styled->themeApplications, 1) << "later appearances do not observe again";
    // One registration after two appearances: hiding does not end it and showing again adds none.
    EXPECT_EQ(provider->observerCount(), 1u);
    styled.reset();
    EXPECT_EQ(provider->observerCount(), 0u) << "the registration goes with the screen";
}

TEST_F(TableScreens, AReconfiguredFileCellShowsTheImagePlaceholderUntilItsNewThumbnailArrives)
{
    FileCell cell;
    cell.configure({"/Plans", "Roadmap.pdf", Thumbnail::mimeIcon("pdf", 0), std::string("PDF document")});
    // The icon reaches the cell through the main queue, so the queue is emptied before the picture
    // is read.
    MainQueue::drain();
    auto pdf = cell.mimeTypeIconView()->imageView()->pixmap().toImage();
    EXPECT_EQ(cell.mimeTypeIconView()->toolTip(), "PDF document");
    std::vector<Thumbnail::Completion> pending;
    // The loader stores the completion instead of answering, so the test decides when the
    // thumbnail arrives and can look at the cell before that.
    auto slow = Thumbnail::preview("png", 7, [&](Thumbnail::Completion completion, int, int) { pending.push_back(completion); });
    // The same cell takes another row's model, as a reused table cell does. The picture, texts and
    // tooltip of the first row must all go, even while the new thumbnail is pending.
    cell.configure({"/Photos", "Team.png", slow, std::nullopt});
    MainQueue::drain();
    auto shown = cell.mimeTypeIconView()->imageView()->pixmap().toImage();
    EXPECT_NE(shown, pdf);
    EXPECT_EQ(shown, QPixmap(":/images/mime_img.svg").toImage());
    EXPECT_TRUE(cell.mimeTypeIconView()->toolTip().isEmpty()) << "the earlier row's tooltip goes";
    EXPECT_EQ(cell.nameButton()->text(), "Team.png");
    EXPECT_EQ(cell.pathButton()->text(), "/Photos");
    // Fatal because front() is used next, and it also shows that the thumbnail was asked for once.
    ASSERT_EQ(pending.size(), 1u);
    // Encoded picture data and no error. The result goes through the main queue again before the
    // image replaces the placeholder.
    pending.front()(encodedSolidPicture(8, 8, Qt::red), std::nullopt);
    MainQueue::drain();
    EXPECT_NE(cell.mimeTypeIconView()->imageView()->pixmap().toImage(), shown);
}

}  // namespace
