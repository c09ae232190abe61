// The toolkit's small controls offscreen: the hover button's underline and cursor, its pass-through and
// title shift, the cursor-aware button, the checkbox cell reused for another row, the toast's layout and
// close handler, and the view that swallows the pointer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/CheckboxCell.h"
#include "UI/Kit/Tables/InProgressPlaceholderView.h"
#include "UI/Kit/Tables/SkeletonView.h"
#include "UI/Kit/Tooltips/ToastNotificationView.h"
#include "UI/Kit/Views/EventBlockingView.h"
#include "UI/Kit/Views/HighlightableView.h"
#include "tests/support/QtWidgetTests.h"

namespace {

// Qt cannot construct a QWidget before a QApplication exists, so the tests build their widgets
// inside their bodies. A widget held as a fixture member would be constructed before SetUp runs.
class KitControls : public testing::Test {
protected:
    void SetUp() override { offscreenApplication(); }
};

// sendEvent runs the handler before it returns, so a caller can check the widget on the next line.
// The widget need not be shown, and the real pointer does not move.
void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// The leftmost column with a dark pixel (the title's first stroke); -1 when none.
int leftmostInk(QWidget& widget)
{
    // grab renders the widget even when it was never shown. Scanning column by column makes the
    // first dark pixel found the leftmost one; row by row it could be a stroke further right.
    QImage image = widget.grab().toImage();
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

TEST_F(KitControls, AHoverButtonUnderlinesAndTakesItsCursorOnlyWhileEnabledAndHovering)
{
    struct Case {
        const char* name;
        bool shouldHover;
        bool enabled;
        bool underlinedInside;
        Qt::CursorShape cursorInside;
    };
    // Underline and hover cursor need both flags: clearing either one while the other stays set
    // must leave the arrow and no underline.
    const Case cases[] = {
        {"hovering", true, true, true, Qt::PointingHandCursor},
        {"inert to hovering", false, true, false, Qt::ArrowCursor},
        {"disabled", true, false, false, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoverableButton button("Roadmap.docx");
        button.setHoverCursor(Qt::PointingHandCursor);
        button.setShouldHover(c.shouldHover);
        button.setEnabled(c.enabled);
        enter(button);
        EXPECT_EQ(button.isTitleUnderlined(), c.underlinedInside);
        EXPECT_EQ(button.cursor().shape(), c.cursorInside);
        leave(button);
        EXPECT_FALSE(button.isTitleUnderlined());
        EXPECT_EQ(button.cursor().shape(), HoverableButton::kBasicCursor);
    }
}

TEST_F(KitControls, DisablingAHoveredButtonRemovesTheUnderlineAndRestoresTheArrowAtOnce)
{
    HoverableButton button("Open");
    button.setHoverCursor(Qt::PointingHandCursor);
    enter(button);
    ASSERT_TRUE(button.isTitleUnderlined());
    // No leave event is sent before the checks below, so setEnabled itself has to drop the hover
    // look.
    button.setEnabled(false);
    EXPECT_FALSE(button.isTitleUnderlined());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    enter(button);  // nothing while disabled
    EXPECT_FALSE(button.isTitleUnderlined());
    button.setEnabled(true);
    // The last enter came while the button was disabled, so this leave ends a hover that never
    // began and must leave the title plain.
    leave(button);
    EXPECT_FALSE(button.isTitleUnderlined());
}

TEST_F(KitControls, AButtonThatDoesNotHitTestLetsClicksReachTheViewBehindIt)
{
    QWidget row;
    row.resize(200, 40);
    auto* button = new HoverableButton("Roadmap.docx", &row);
    button->setGeometry(0, 0, 200, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // childAt skips children that are transparent for mouse events, which makes it a check of
    // where Qt would send the pointer. With no other child there, a skipped button gives null.
    EXPECT_EQ(row.childAt(10, 10), button);
    button->setShouldHitTest(false);
    EXPECT_EQ(row.childAt(10, 10), nullptr) << "the row itself gets the pointer there";
    button->setShouldHitTest(true);
    // mouseClick hands its events straight to the button, so the count shows that the button still
    // reacts, while the childAt checks cover the routing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST_F(KitControls, TheTitleShiftsBySignedPaddings)
{
    HoverableButton plain("Help");
    HoverableButton shifted("Help");
    // Both buttons get the same font, colours and size, so the padding is the one difference
    // between them. Black on white also puts title and background on either side of leftmostInk's
    // limit of 128.
    for (auto* button : {&plain, &shifted}) {
        button->setFont(QFont(button->font().family(), 14));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::black);
        palette.setColor(QPalette::Window, Qt::white);
        button->setPalette(palette);
        button->setAutoFillBackground(true);
        button->setGeometry(0, 0, 120, 30);
        button->setTitleAlignment(Qt::AlignHCenter);  // room on both sides
    }
    shifted.setTextPaddingLeft(-2);
    shifted.setTextPaddingTop(0);
    int reference = leftmostInk(plain);
    // This rules out the -1 of a blank image and keeps reference - 2 at 1 or more, inside the
    // image. If the plain title starts at column 45, the shifted one has to start at 43.
    ASSERT_GT(reference, 2) << "the title was drawn";
    EXPECT_EQ(leftmostInk(shifted), reference - 2);
    EXPECT_EQ(shifted.titleRect(), plain.titleRect().translated(-2, 0));
}

TEST_F(KitControls, ACursorAwareButtonTakesBackTheArrowOnEveryMovement)
{
    CursorAwareButton button("Share");
    button.resize(80, 24);
    // The wrong cursor is set again before each move, so a button that corrected it on the first
    // move alone would fail on the second.
    for (int move = 0; move < 2; ++move) {
        button.setCursor(Qt::IBeamCursor);  // what a surrounding text view would leave
        QMouseEvent event(QEvent::MouseMove, QPointF(5 + move, 5), button.mapToGlobal(QPointF(5 + move, 5)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
        EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(KitControls, AReusedCheckboxCellShowsTheNewRowsValueAndKeepsItsIdentifier)
{
    CheckboxCell cell;
    cell.configure(true);
    EXPECT_TRUE(cell.checkboxButton()->isChecked());
    cell.configure(false);
    EXPECT_FALSE(cell.checkboxButton()->isChecked());
    EXPECT_EQ(cell.checkboxButton()->objectName(), "CheckboxCell-Checkbox");
    EXPECT_EQ(cell.checkboxButton()->accessibleName(), "CheckboxCell-Checkbox");
}

TEST_F(KitControls, TheToastsLabelRunsUnderTheCloseButtonAndLongTextsMakeItTaller)
{
    ToastNotificationView toast;
    toast.label()->setText("Saved.");
    toast.resize(300, toast.heightForWidth(300));
    // Qt holds back the resize event of a hidden widget until it is shown, so the child geometry
    // is read after show.
    toast.show();
    const int shortHeight = toast.height();
    // 10 points stay free at each side (300 - 20 = 280) and 9 above and below, hence the height
    // less 18.
    EXPECT_EQ(toast.label()->geometry(), QRect(10, 9, 280, shortHeight - 18));
    EXPECT_EQ(toast.closeButton()->geometry().width(), 14);
    EXPECT_EQ(toast.closeButton()->geometry().height(), 14);
    // QRect::right() is left + width - 1, so 1 is added to get the outer edge. That edge lies at
    // 283, so the 14 wide button covers columns 269 to 282, inside the label's 10 to 289.
    EXPECT_EQ(toast.closeButton()->geometry().right() + 1, 300 - 17);
    EXPECT_EQ(toast.closeButton()->geometry().center().y(), toast.rect().center().y());
    EXPECT_TRUE(toast.label()->geometry().intersects(toast.closeButton()->geometry()));

    toast.label()->setText(QString("The file could not be uploaded because it is larger than the limit. ").repeated(4));
    int tallHeight = toast.heightForWidth(300);
    EXPECT_GT(tallHeight, shortHeight + toast.label()->fontMetrics().height());
    toast.resize(300, tallHeight);
    EXPECT_EQ(toast.label()->geometry().top(), 9);
    // bottom() is the last row inside the rectangle. In a toast 60 high the label covers rows 9 to
    // 50, and 60 - 50 - 1 = 9.
    EXPECT_EQ(toast.height() - toast.label()->geometry().bottom() - 1, 9);
}

TEST_F(KitControls, TheToastsCloseButtonCallsTheOwnersHandlerAndByDefaultNothing)
{
    ToastNotificationView toast;
    toast.resize(300, toast.heightForWidth(300));
    toast.closeButton()->click();  // the default handler
    EXPECT_TRUE(toast.closeButton()->isVisibleTo(&toast)) << "the toast never removes itself";
    int closes = 0;
    toast.setOnClose([&] { ++closes; });
    toast.closeButton()->click();
    EXPECT_EQ(closes, 1);
}

// A window content that counts what reaches it.
class CountingContent : public QWidget {
public:
    int presses = 0;
    int keys = 0;

protected:
    // Qt passes an ignored mouse or key event on to the parent widget. Overriding without calling
    // the base class leaves the event accepted, so it is counted here and goes no further.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST_F(KitControls, TheBlockingViewStopsThePrimaryAndSecondaryButtonsButNotKeysOrOtherButtons)
{
    CountingContent content;
    content.resize(200, 100);
    auto* overlay = new EventBlockingView(&content);
    overlay->setGeometry(content.rect());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(overlay, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(content.presses, 0);
    // A click is a press and a release; the counter takes presses, so one click that gets through
    // adds 1. The same holds for the key below.
    QTest::mouseClick(overlay, Qt::MiddleButton, {}, QPoint(20, 20));
    EXPECT_EQ(content.presses, 1);
    QTest::keyClick(overlay, Qt::Key_A);
    EXPECT_EQ(content.keys, 1);
}

TEST_F(KitControls, TheLoadingPlaceholderHasTheRowsThatFitWhenMadeAndPulsesThemOnce)
{
    struct Case {
        int height;
        int rows;
    };
    // Rows are 55 high and only whole ones count: 275 / 55 gives 5, 110 / 55 gives 2, and 54 is
    // one short of a single row.
    for (const Case c : {Case{275, 5}, Case{54, 0}, Case{110, 2}}) {
        InProgressPlaceholderView placeholder(QSize(400, c.height));
        EXPECT_EQ(placeholder.rowCount(), c.rows) << c.height;
    }
    InProgressPlaceholderView placeholder(QSize(420, 110));
    // A height of 400 has room for 7 rows of 55, so a count still at 2 shows that it was fixed by
    // the constructor's size.
    placeholder.resize(420, 400);
    placeholder.show();
    EXPECT_EQ(placeholder.rowCount(), 2) << "resizing adds no rows";
    const auto& rows = placeholder.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->geometry(), QRect(0, 55, 420, 55));
    auto* row = rows[0];
    EXPECT_EQ(row->squareView()->geometry(), QRect(23, 12, 29, 34));
    EXPECT_EQ(row->upperRectangleView()->geometry(), QRect(68, 12, 145, 12));
    EXPECT_EQ(row->lowerLeftRectangleView()->geometry(), QRect(68, 34, 168, 12));
    // The lower left bar ends at 68 + 168 = 236, a gap of 10 follows, and this one ends at 246 +
    // 168 = 414, 6 short of the row's width.
    EXPECT_EQ(row->lowerRightRectangleView()->geometry(), QRect(246, 34, 168, 12));

    std::vector<SkeletonView*> skeletons;
    for (auto* each : rows)
        for (auto* skeleton : each->skeletons())
            skeletons.push_back(skeleton);
    placeholder.stopAnimating();  // never pulsed: still stopped, and not animating
    EXPECT_FALSE(placeholder.isAnimating());
    placeholder.startAnimating();
    // Starting twice must not stack: the single stop below has to end the pulse of each skeleton.
    placeholder.startAnimating();
    EXPECT_TRUE(placeholder.isAnimating());
    for (auto* skeleton : skeletons)
        EXPECT_TRUE(skeleton->isAnimating());
    placeholder.stopAnimating();
    for (auto* skeleton : skeletons)
        EXPECT_FALSE(skeleton->isAnimating());
}

TEST_F(KitControls, AHighlightableViewHighlightsFromTheFirstMovementUntilThePointerLeaves)
{
    HighlightableView view;
    view.resize(100, 30);
    EXPECT_EQ(view.shownColor(), QColor(Qt::white)) << "no colours: white";
    view.setBackgroundColor(QColor(0xff, 0xff, 0xff));
    view.setHighlightedColor(QColor(0xf1, 0xf1, 0xf1));
    enter(view);
    EXPECT_FALSE(view.isHighlighted()) << "entering alone does not highlight";
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_TRUE(view.isHighlighted());
    EXPECT_EQ(view.shownColor(), QColor(0xf1, 0xf1, 0xf1));
    // The colour changes while the view is highlighted, so the new one has to show without a
    // further movement.
    view.setHighlightedColor(QColor(0x42, 0x97, 0xfe));
    EXPECT_EQ(view.grab().toImage().pixelColor(3, 3), QColor(0x42, 0x97, 0xfe)) << "repainted with the new colour at once";
    leave(view);
    EXPECT_FALSE(view.isHighlighted());
    EXPECT_EQ(view.grab().toImage().pixelColor(3, 3), QColor(Qt::white));
}

}  // namespace
