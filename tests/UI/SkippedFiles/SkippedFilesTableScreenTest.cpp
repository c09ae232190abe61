// The skipped-files screen as a generic list screen, offscreen: its rows are the toolkit's cells made
// through their descriptors (the file, the reason with its time and more button, the section headers
// with the separator above "Earlier" only), the row under the pointer is highlighted and the highlight
// follows the pointer, the pointer on a reason shows it in the hover tooltip, and the buttons of a row and
// the table's context menu reach that row's entry.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Presentation/FadeInPresentationAnimator.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "UI/SkippedFiles/ReasonCell.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"
#include "UI/Main/Flows/SkippedFilesFlowController.h"
#include "UI/SkippedFiles/SkippedHeaderCell.h"
#include "tests/UI/Widgets/RecordingContainer.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;
using Entries = std::vector<SkippedFilesEntry>;

namespace {

SkippedFilesEntry skip(std::string path, int reason = 3)
{
    SkippedFilesEntry made;
    made.reason = reason;
    made.path = std::move(path);
    made.timestamp = std::chrono::system_clock::now() - 2h;
    made.driveId = "drive-1";
    made.driveName = "Demo";
    return made;
}

// Two fixed sections (new, earlier); records what the row actions asked for.
class Skips final : public Provider<SkippedFilesEntry>, public SkippedFilesManager, public SkippedFilesFileSystemInteractor {
public:
    Skips(Entries fresh, Entries earlier) : m_sections{std::move(fresh), std::move(earlier)} {}
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    void load(const ResultsPage&, Completion completion) override { completion(m_sections, std::nullopt); }
    void markOpened(const Entries&) override {}
    void markViewed(const Entries&) override {}
    void retryUploads(const Entries&) override {}
    bool openFile(const std::string& path, const std::string&) override { return opened.push_back(path), false; }
    bool showInFinder(const std::string& path, const std::string&) override { return revealed.push_back(path), false; }

    std::vector<std::string> opened, revealed, articles;

private:
    const std::vector<Entries> m_sections;
    const std::shared_ptr<RefreshNotifier> m_notifier = RefreshNotifier::create();
};

class SkippedFilesTableScreenTest : public testing::Test {
protected:
    void SetUp() override { offscreenApplication(); }

    std::unique_ptr<SkippedFilesViewController> show(Entries fresh, Entries earlier)
    {
        skips = std::make_shared<Skips>(std::move(fresh), std::move(earlier));
        SkippedFilesViewModel::Collaborators collaborators;
        collaborators.skippedFilesManager = skips;
        collaborators.fileSystemInteractor = skips;
        collaborators.helpCentreBase = "https://help.example.com";
        collaborators.workQueue = DispatchQueue::main();
        // The screen's flow, in a container that holds the screen (its tooltips after a short delay).
        flowController = std::make_shared<SkippedFilesFlowController>(tooltips, ThemeProvider::shared());
        SkippedFilesViewModel::Flow flow = flowController->flowDelegate();
        flow.openURL = [this](const std::string& url, std::function<void()>) { skips->articles.push_back(url); };
        auto view = std::make_unique<SkippedFilesViewController>(skips, std::move(collaborators), std::move(flow));
        container = std::make_unique<RecordingContainer>(view.get());
        flowController->setRootUIContainer(container.get());
        flowController->setRootViewController(view.get());
        view->resize(455, 520);
        view->show();
        EXPECT_TRUE(processEventsUntil([&] { return view->loadCount() >= 1; }));
        // The theme arrives on the main queue's next turn after the first appearance.
        processEventsUntil([] { return false; }, 50ms);
        return view;
    }
    template <typename Cell>
    Cell* cellAt(SkippedFilesViewController& view, int column, int row)
    {
        return dynamic_cast<Cell*>(view.tableView().viewAt(column, row));
    }
    // The colour the table paints under a row's cells (its left margin).
    QColor rowColour(SkippedFilesViewController& view, int row)
    {
        QImage shot = view.tableView().viewport()->grab().toImage();
        QRect rect = view.tableView().visualRect(view.tableView().model()->index(row, 0));
        return shot.pixelColor(rect.left() + 4, rect.center().y());
    }
    void movePointer(SkippedFilesViewController& view, int row)
    {
        auto* viewport = view.tableView().viewport();
        QPointF at = view.tableView().visualRect(view.tableView().model()->index(row, 1)).center();
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }

    // The pointer rests on, or leaves, a reason button.
    static void enter(QWidget& widget)
    {
        const QPoint local = widget.rect().center();
        QEnterEvent event(QPointF(local), QPointF(widget.window()->mapFromGlobal(widget.mapToGlobal(local))), QPointF(widget.mapToGlobal(local)));
        QApplication::sendEvent(&widget, &event);
    }
    static void leave(QWidget& widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }

    std::shared_ptr<Skips> skips;
    const std::shared_ptr<TooltipCenter> tooltips = std::make_shared<TooltipCenter>(10ms);
    std::shared_ptr<SkippedFilesFlowController> flowController;
    std::unique_ptr<RecordingContainer> container;
};

TEST_F(SkippedFilesTableScreenTest, RowsAreTheCellsOfTheirColumnsAndHeadersSeparateOnlyTheEarlierSection)
{
    auto view = show({skip("Docs/a.txt")}, {skip("b.pdf", 1)});  // rows: New, a.txt, Earlier, b.pdf
    ASSERT_EQ(view->tableView().model()->rowCount(), 4);
    auto* fresh = cellAt<SkippedHeaderCell>(*view, 0, 0);
    auto* earlier = cellAt<SkippedHeaderCell>(*view, 0, 2);
    ASSERT_TRUE(fresh && earlier);
    EXPECT_EQ(fresh->titleLabel()->text(), "New");
    EXPECT_FALSE(fresh->separatorLine()->isVisibleTo(fresh));
    EXPECT_EQ(earlier->titleLabel()->text(), "Earlier");
    EXPECT_TRUE(earlier->separatorLine()->isVisibleTo(earlier));
    EXPECT_EQ(view->tableView().columnSpan(0, 0), 4) << "a header spans the row";
    EXPECT_EQ(earlier->titleLabel()->palette().color(QPalette::WindowText), QColor(0x4a, 0x4a, 0x4a));

    auto* file = cellAt<FileCell>(*view, 1, 1);
    auto* reason = cellAt<ReasonCell>(*view, 2, 1);
    ASSERT_TRUE(file && reason);
    EXPECT_EQ(file->nameButton()->text(), "a.txt");
    EXPECT_EQ(file->pathButton()->text(), "Demo/Docs");
    EXPECT_FALSE(file->nameButton()->shouldHitTest()) << "a click on the name opens the row's file";
    EXPECT_EQ(reason->reasonButton()->text().toStdString(), SkippedFilesStrings::reasonText(3));
    EXPECT_FALSE(reason->timestampTextField()->text().isEmpty());
    EXPECT_FALSE(reason->timestampTextField()->toolTip().isEmpty()) << "the full date";
    EXPECT_EQ(reason->reasonButton()->palette().color(QPalette::ButtonText), QColor(0x21, 0x89, 0xd2)) << "a link";
    EXPECT_FALSE(cellAt<FileCell>(*view, 0, 1)) << "the margins stay empty";
    EXPECT_EQ(view->tableView().rowHeight(1), SkippedFilesViewController::kFileRowHeight);
}

TEST_F(SkippedFilesTableScreenTest, TheRowUnderThePointerIsHighlightedUntilThePointerMovesOnOrLeaves)
{
    auto view = show({skip("a.txt"), skip("b.txt")}, {});  // rows: New, a.txt, b.txt
    const QColor white(Qt::white), highlighted(0xf6, 0xfa, 0xfc);
    EXPECT_EQ(rowColour(*view, 1), white);
    movePointer(*view, 1);
    ASSERT_TRUE(view->highlighted());
    EXPECT_EQ(view->highlighted()->flatRow, 1);
    EXPECT_EQ(rowColour(*view, 1), highlighted);
    EXPECT_EQ(rowColour(*view, 2), white);
    movePointer(*view, 2);
    EXPECT_EQ(rowColour(*view, 1), white);
    EXPECT_EQ(rowColour(*view, 2), highlighted);
    movePointer(*view, 0);
    EXPECT_FALSE(view->highlighted()) << "a header row is never highlighted";
    movePointer(*view, 2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->tableView().viewport(), &leave);
    EXPECT_FALSE(view->highlighted());
    EXPECT_EQ(rowColour(*view, 2), white);
}

// The pointer on a row's reason shows that row's reason in the flow's one-line tooltip of the tooltips
// storyboard, not in a tooltip of the toolkit's own; the one tooltip is reused for every hover, and
// leaving or pressing the reason takes it away.
TEST_F(SkippedFilesTableScreenTest, ThePointerOnAReasonShowsItsReasonInTheFlowsReusedTooltipUntilItLeaves)
{
    auto view = show({skip("a.txt", 3)}, {skip("b.pdf", 1)});  // rows: New, a.txt, Earlier, b.pdf
    auto* fresh = cellAt<ReasonCell>(*view, 2, 1);
    auto* earlier = cellAt<ReasonCell>(*view, 2, 3);
    ASSERT_TRUE(fresh && earlier);
    EXPECT_TRUE(fresh->reasonButton()->toolTip().isEmpty()) << "no tooltip of the toolkit's own";
    EXPECT_FALSE(flowController->reasonTooltipViewController()) << "made on first use";

    enter(*earlier->reasonButton());
    ASSERT_TRUE(processEventsUntil([&] { return tooltips->isShown(); }));
    QPointer<SimpleTooltipViewController> tooltip = dynamic_cast<SimpleTooltipViewController*>(tooltips->shownTooltip());
    ASSERT_TRUE(tooltip) << "the reason tooltip comes from the tooltips storyboard";
    EXPECT_EQ(tooltip.data(), flowController->reasonTooltipViewController());
    EXPECT_EQ(tooltip->text(), SkippedFilesStrings::reasonText(1));
    EXPECT_EQ(tooltip->label().text().toStdString(), SkippedFilesStrings::reasonText(1));
    leave(*earlier->reasonButton());
    EXPECT_FALSE(tooltips->isShown());
    ASSERT_TRUE(tooltip) << "the flow keeps its tooltip when it is taken away";

    enter(*fresh->reasonButton());
    ASSERT_TRUE(processEventsUntil([&] { return tooltips->isShown(); }));
    EXPECT_EQ(tooltips->shownTooltip(), tooltip.data()) << "the same tooltip, reused";
    EXPECT_EQ(tooltip->text(), SkippedFilesStrings::reasonText(3)) << "the row's own reason";
    EXPECT_EQ(tooltip->label().text().toStdString(), SkippedFilesStrings::reasonText(3));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), fresh->reasonButton()->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fresh->reasonButton(), &press);
    EXPECT_FALSE(tooltips->isShown() || tooltips->isPending());
}

// While another screen is presented over the list (a sheet), the flow neither shows the reason tooltip
// nor takes a shown one away, and closing the flow then only closes the container; with the list on top,
// closing takes the tooltip away first.
TEST_F(SkippedFilesTableScreenTest, TheFlowShowsAndHidesTheTooltipOnlyWhileTheListIsOnTop)
{
    auto view = show({skip("a.txt", 3)}, {});  // rows: New, a.txt
    auto* reason = cellAt<ReasonCell>(*view, 2, 1);
    ASSERT_TRUE(reason);
    enter(*reason->reasonButton());
    ASSERT_TRUE(processEventsUntil([&] { return tooltips->isShown(); }));

    QPointer<BaseViewController> sheet = new BaseViewController;
    view->presentViewController(sheet, std::make_shared<FadeInPresentationAnimator>(false, 0ms));
    ASSERT_FALSE(flowController->isRootViewControllerOnTop());
    leave(*reason->reasonButton());
    EXPECT_TRUE(tooltips->isShown()) << "a sheet covers the list: the flow leaves the tooltip as it is";
    flowController->close();
    EXPECT_EQ(container->closed, 1);
    EXPECT_TRUE(tooltips->isShown()) << "closing under a sheet leaves the tooltip";
    tooltips->hide();
    enter(*reason->reasonButton());
    EXPECT_FALSE(tooltips->isPending()) << "no reason tooltip while a sheet covers the list";

    view->dismissViewController(sheet);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet; }));
    ASSERT_TRUE(flowController->isRootViewControllerOnTop());
    enter(*reason->reasonButton());
    ASSERT_TRUE(processEventsUntil([&] { return tooltips->isShown(); }));
    flowController->close();
    EXPECT_FALSE(tooltips->isShown() || tooltips->isPending()) << "the list on top: closing takes the tooltip away";
    EXPECT_EQ(container->closed, 2);
}

TEST_F(SkippedFilesTableScreenTest, TheButtonsOfARowAndTheTablesMenuReachThatRowsEntry)
{
    auto view = show({skip("Docs/a.txt"), skip("Docs/b.txt", 1)}, {});  // rows: New, a.txt, b.txt
    cellAt<FileCell>(*view, 1, 2)->pathButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !skips->revealed.empty(); }));
    EXPECT_EQ(skips->revealed, std::vector<std::string>{"Docs/b.txt"});
    cellAt<ReasonCell>(*view, 2, 1)->reasonButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !skips->articles.empty(); }));
    EXPECT_EQ(skips->articles.size(), 1u);

    cellAt<ReasonCell>(*view, 2, 2)->moreButton()->click();
    ASSERT_TRUE(view->shownContextMenu());
    EXPECT_TRUE(view->shownContextMenu()->findChild<QAction*>("SkippedFilesView-Menu-OpenFile"));
    view->shownContextMenu()->close();

    auto& table = view->tableView();
    auto rowCentre = [&](int row) { return table.visualRect(table.model()->index(row, 1)).center(); };
    EXPECT_TRUE(table.menuForEvent(rowCentre(1), true)) << "a right click on a file row";
    EXPECT_FALSE(table.menuForEvent(rowCentre(0), true)) << "the header has none";
    EXPECT_FALSE(table.menuForEvent(rowCentre(1), false)) << "no right click";
    view->didSelectRow(IndexPath{1, 0, 2, IndexPath::Kind::item});
    ASSERT_TRUE(processEventsUntil([&] { return !skips->opened.empty(); }));
    EXPECT_EQ(skips->opened, std::vector<std::string>{"Docs/b.txt"});
}

}  // namespace
