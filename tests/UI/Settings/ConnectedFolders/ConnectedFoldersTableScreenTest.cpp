// The advanced window's connected folders as a generic list screen, offscreen: without its title bar,
// each row a file cell (the local folder's name over its parent, not hovering) and a size cell with its
// more button, both with the connection as tooltip; the row under the pointer is highlighted; the
// table's context menu, a click on a row and the path button reach that row's folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Settings/Advanced/ConnectedFolderSizeCell.h"
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"
#include "tests/Components/AdvancedSettings/AdvancedSettingsFakes.h"
#include "tests/support/QtWidgetTests.h"

using namespace advancedsettings_test;

namespace {

// Runs the connected-folders page over an in-memory provider and recording collaborators, and
// checks it through its real table view. The provider answers load() at once from a vector that
// SetUp fills before the page is made, so row 0 is Work and row 1 is Site in each test. The
// fixture's helpers look up cells by column and row, read a row's colour from a grab of the
// viewport, and send pointer moves to it. Folder openings that a test starts end up in
// opener->calls, in order.
class Folders final : public Provider<ConnectedFoldersEntry> {
public:
    std::vector<ConnectedFoldersEntry> entries;
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // The completion runs before load() returns, with a copy of the list and no error. The
    // requested page of results is ignored, so a load always gives the complete list.
    void load(const ResultsPage&, Completion completion) override { completion({entries}, std::nullopt); }

private:
    const std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

class ConnectedFoldersTableScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        offscreenApplication();
        folders->entries = {ConnectedFoldersEntry(drive, ConnectedFolder("/home/ann/Work", "/Projects/Work"), 2048000),
                            ConnectedFoldersEntry(drive, ConnectedFolder("/home/ann/Pictures/Site", "/Photos/Site"), 0)};
        model = std::make_shared<ConnectedFoldersViewModel>(drive, ConnectedFoldersViewModel::Collaborators{opener, manager, nullptr, nullptr, false});
        page = std::make_unique<ConnectedFoldersViewController>(folders, model, nullptr);
        page->resize(570, 360);
        page->show();
        // Waits for the cells as well as the entries, since cellAt gives null until a view exists.
        // When this assertion fails, the test body is skipped.
        ASSERT_TRUE(processEventsUntil([&] { return page->entries().size() == 2 && page->tableView().viewAt(1, 1); }));
    }
    void TearDown() override { page.reset(); }
    // Null when there is no view at that place or the view is of another type, so it also serves
    // to show that a cell is absent.
    template <typename Cell>
    Cell* cellAt(int column, int row) { return dynamic_cast<Cell*>(page->tableView().viewAt(column, row)); }
    // Samples a point 4 pixels into column 0 at the row's mid-height. That column is the empty
    // margin, so no text or button covers the background there.
    QColor rowColour(int row)
    {
        QImage shot = page->tableView().viewport()->grab().toImage();
        QRect rect = page->tableView().visualRect(page->tableView().model()->index(row, 0));
        return shot.pixelColor(rect.left() + 4, rect.center().y());
    }
    // Sends the move straight to the viewport, without a real cursor. sendEvent handles it before
    // returning, so the new highlight can be checked at once.
    void movePointer(int row)
    {
        auto* viewport = page->tableView().viewport();
        QPointF at = page->tableView().visualRect(page->tableView().model()->index(row, 1)).center();
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }

    std::shared_ptr<Drive> drive = makeDrive("Work", true);
    std::shared_ptr<Folders> folders = std::make_shared<Folders>();
    std::shared_ptr<RecordingFoldersManager> manager = std::make_shared<RecordingFoldersManager>();
    std::shared_ptr<RecordingConnectedFolderOpener> opener = std::make_shared<RecordingConnectedFolderOpener>();
    std::shared_ptr<ConnectedFoldersViewModel> model;
    std::unique_ptr<ConnectedFoldersViewController> page;
};

TEST_F(ConnectedFoldersTableScreenTest, RowsAreAFileCellAndASizeCellWithTheConnectionAsTooltipAndNoTitleBar)
{
    EXPECT_FALSE(page->headerView()->isVisible()) << "the window's tab names the page";
    EXPECT_EQ(page->tableView().model()->headerData(2, Qt::Horizontal).toString(), "SIZE ON DISK");
    EXPECT_TRUE(page->headerCell()->isVisible()) << "the column titles show once there are rows";
    auto* file = cellAt<FileCell>(1, 1);
    auto* size = cellAt<ConnectedFolderSizeCell>(2, 0);
    ASSERT_TRUE(file && size);
    EXPECT_EQ(file->nameButton()->text(), "Site");
    EXPECT_EQ(file->pathButton()->text(), "/home/ann/Pictures");
    EXPECT_FALSE(file->nameButton()->shouldHitTest()) << "a click on the name is the row's";
    EXPECT_FALSE(size->sizeTextField()->text().isEmpty());
    EXPECT_EQ(size->sizeTextField()->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(file->toolTip().toStdString(), model->tooltip(page->entries()[1]));
    EXPECT_EQ(size->toolTip(), cellAt<FileCell>(1, 0)->toolTip());
    EXPECT_FALSE(cellAt<FileCell>(0, 0)) << "the margins stay empty";
}

TEST_F(ConnectedFoldersTableScreenTest, TheRowUnderThePointerIsHighlightedUntilThePointerLeaves)
{
    const QColor white(Qt::white), highlighted(0xf6, 0xfa, 0xfc);
    EXPECT_EQ(rowColour(0), white);
    movePointer(0);
    EXPECT_EQ(model->highlighted(), 0);
    EXPECT_EQ(rowColour(0), highlighted);
    movePointer(1);
    // No leave event comes between the two moves: going straight to row 1 must also clear row 0.
    EXPECT_EQ(rowColour(0), white);
    EXPECT_EQ(rowColour(1), highlighted);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(page->tableView().viewport(), &leave);
    EXPECT_FALSE(model->highlighted());
    EXPECT_EQ(rowColour(1), white);
}

TEST_F(ConnectedFoldersTableScreenTest, TheTablesMenuARowsClickAndItsPathButtonReachThatRowsFolder)
{
    auto& table = page->tableView();
    auto centre = [&](int row, int column) { return table.visualRect(table.model()->index(row, column)).center(); };
    auto menu = table.menuForEvent(centre(1, 1), true);
    ASSERT_TRUE(menu);
    menu->findChild<QAction*>("ConnectedFoldersView-Menu-OpenLocalFolder")->trigger();
    EXPECT_EQ(opener->calls, std::vector<std::string>{"local /home/ann/Pictures/Site"});
    EXPECT_FALSE(table.menuForEvent(centre(1, 1), false)) << "no right click";
    // Takes the row first and then the column, the reverse of cellAt: this is row 0 in the size
    // column.
    page->handleClick(0, 2);
    EXPECT_EQ(opener->calls.back(), "local /home/ann/Work");
    page->handleClick(0, 0);
    EXPECT_EQ(opener->calls.size(), 2u) << "the left margin takes no clicks";
    cellAt<FileCell>(1, 1)->pathButton()->click();
    // The button shows the parent, /home/ann/Pictures, but its click opens the connected folder
    // itself.
    EXPECT_EQ(opener->calls.back(), "local /home/ann/Pictures/Site");
    cellAt<ConnectedFolderSizeCell>(2, 0)->moreButton()->click();
    // The menu may appear in a later turn of the event loop, so it is awaited rather than checked
    // right after the click.
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<QMenu*>("ConnectedFoldersView-Menu") != nullptr; }));
}

}  // namespace
