// The text fields offscreen: the editing shortcuts by their exact modifiers (the secure field only
// pastes and selects all), the link part of a link field, the two-state colours, the search box's
// spinner, and the two font fittings.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "UI/Kit/TextFields/CopyableTextField.h"
#include "UI/Kit/TextFields/FontSizeCalculator.h"
#include "UI/Kit/TextFields/LinkTextField.h"
#include "UI/Kit/TextFields/TextInputWithButton.h"
#include "UI/Kit/TextFields/TwoStateTextField.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "tests/support/QtWidgetTests.h"

namespace {

// Builds real widgets, drives them with synthetic key and mouse events or direct setters, and
// reads back text, cursor, palette, visibility or font. The fixture only calls
// offscreenApplication() before each body; the widgets are then made on the stack inside the test,
// because Qt cannot construct a QWidget before the application object exists. No widget is shared
// between tests. The clipboard is the one state that outlives a field, so the shortcut test sets
// it again for every row.
class TextFields : public testing::Test {
protected:
    void SetUp() override { offscreenApplication(); }
};

TEST_F(TextFields, TheEditingShortcutsNeedCtrlAloneAndTheSecureFieldNeverGivesItsTextAway)
{
    struct Case {
        CopyableTextField::Kind kind;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        QString clipboardAfter;  // the clipboard starts as "before"
        QString textAfter;       // the field starts as "secret" with everything selected
    };
    using Kind = CopyableTextField::Kind;
    // Each row is a fresh field. Ctrl+X on a plain field moves "secret" to the clipboard and
    // leaves the field empty; Ctrl+V overwrites the selected "secret" with "before" and leaves the
    // clipboard alone. A row with handled false must change neither the clipboard nor the text.
    const Case cases[] = {
        {Kind::plain, Qt::Key_C, Qt::ControlModifier, true, "secret", "secret"},
        {Kind::plain, Qt::Key_X, Qt::ControlModifier, true, "secret", ""},
        {Kind::plain, Qt::Key_V, Qt::ControlModifier, true, "before", "before"},
        {Kind::plain, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, false, "before", "secret"},
        {Kind::plain, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, false, "before", "secret"},
        {Kind::plain, Qt::Key_B, Qt::ControlModifier, false, "before", "secret"},
        {Kind::secure, Qt::Key_C, Qt::ControlModifier, false, "before", "secret"},
        {Kind::secure, Qt::Key_X, Qt::ControlModifier, false, "before", "secret"},
        {Kind::secure, Qt::Key_V, Qt::ControlModifier, true, "before", "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // The clipboard belongs to the whole process. Without this reset the cut row would leave
        // "secret" there, and the paste row after it would paste that instead of "before".
        QApplication::clipboard()->setText("before");
        CopyableTextField field(c.kind);
        field.setText("secret");
        // Copy and cut need a selection to act on, and it makes paste replace the text rather than
        // add to it.
        field.selectAll();
        // The event goes straight to performKeyEquivalent, not through Qt's delivery, so the
        // return value can be checked and no ordinary key handling touches the text.
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(field.performKeyEquivalent(event), c.handled);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboardAfter);
        EXPECT_EQ(field.text(), c.textAfter);
    }
}

TEST_F(TextFields, OnlyTheLinkPartUnderlinesAndClicksAndADisabledFieldIgnoresThePointer)
{
    LinkTextField field("Read the help article for details");
    field.resize(field.sizeHint());
    field.show();
    int clicks = 0;
    field.setAction([&] { ++clicks; });
    // The match is case-sensitive: the text holds "help", so "Help" leaves linkRect() empty, and
    // the pointer over the text neither underlines nor clicks.
    field.setLinkText("Help");  // another letter case: no link
    EXPECT_FALSE(field.linkRect());
    QTest::mouseMove(&field, QPoint(5, field.height() / 2));
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, field.height() / 2));
    EXPECT_FALSE(field.isLinkUnderlined());
    EXPECT_EQ(clicks, 0);

    field.setLinkText("help article");
    ASSERT_TRUE(field.linkRect());
    // linkRect() is an optional; the ASSERT before it ends the test rather than let an empty one
    // be dereferenced.
    const QPoint onLink = field.linkRect()->center();
    const QPoint offLink(2, field.height() / 2);
    // Sent directly to the field, the move is handled before sendEvent returns, so the underline
    // and the cursor can be checked on the next lines.
    QMouseEvent moveOn(QEvent::MouseMove, onLink, field.mapToGlobal(onLink), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &moveOn);
    EXPECT_TRUE(field.isLinkUnderlined());
    EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);
    QMouseEvent moveOff(QEvent::MouseMove, offLink, field.mapToGlobal(offLink), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &moveOff);
    EXPECT_FALSE(field.isLinkUnderlined());
    EXPECT_EQ(field.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&field, Qt::LeftButton, {}, offLink);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&field, Qt::LeftButton, {}, onLink);
    EXPECT_EQ(clicks, 1);

    field.setEnabled(false);
    // The same on-link move that underlined the enabled field is replayed here. The click count
    // stands at 1 from the enabled click, so one let through would make it 2.
    QApplication::sendEvent(&field, &moveOn);
    EXPECT_FALSE(field.isLinkUnderlined());
    QTest::mouseClick(&field, Qt::LeftButton, {}, onLink);
    EXPECT_EQ(clicks, 1);
}

// Wrapped, the text breaks at the field's width: a link on a later line is found and clicked there.
TEST_F(TextFields, AWrappedLinkFieldFindsItsLinkOnTheLineWhereItStands)
{
    LinkTextField field("Read the notes first and then open the help article");
    field.setWordWrap(true);
    const int oneLine = field.fontMetrics().height();
    // Widths are measured in the field's own font instead of assumed in pixels. The whole text is
    // longer than its first four words, so at this width it needs at least two lines, while ten
    // times the width holds it in one.
    const int narrow = field.fontMetrics().horizontalAdvance("Read the notes first");
    EXPECT_GE(field.heightForWidth(narrow), 2 * oneLine);
    EXPECT_LT(field.heightForWidth(narrow * 10), 2 * oneLine);
    // The height must be asked for the very width being set, since the wrapping, and so the number
    // of lines, depends on it.
    field.resize(narrow + 4, field.heightForWidth(narrow + 4));
    field.show();
    int clicks = 0;
    field.setAction([&] { ++clicks; });
    field.setLinkText("help article");
    auto link = field.linkRect();
    ASSERT_TRUE(link);
    EXPECT_GE(link->top(), oneLine) << "the link is not on the first line";
    EXPECT_TRUE(field.rect().contains(*link));
    // Same x as the link but on the first line: a hit test that looked only at the horizontal
    // position would count this click.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(link->center().x(), 2));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&field, Qt::LeftButton, {}, link->center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(TextFields, TheTwoStateColourFollowsTheEnabledState)
{
    TwoStateTextField field("Connected");
    // Read before any colour is set, as the baseline that the disabled field must fall back to.
    const QColor own = field.palette().color(QPalette::Disabled, QPalette::WindowText);
    field.setEnabledColor(QColor("#333333"));
    EXPECT_EQ(field.palette().color(QPalette::WindowText), QColor("#333333"));
    field.setEnabled(false);  // no disabled colour: the palette's own
    EXPECT_EQ(field.textColor(), std::nullopt);
    EXPECT_EQ(field.palette().color(QPalette::Disabled, QPalette::WindowText), own);
    // Set while the field is already disabled, so the setter itself has to refresh the palette; no
    // change of state follows to do it.
    field.setDisabledColor(QColor("#8d8d8d"));
    EXPECT_EQ(field.palette().color(QPalette::Disabled, QPalette::WindowText), QColor("#8d8d8d"));
    field.setEnabled(true);
    EXPECT_EQ(field.palette().color(QPalette::Active, QPalette::WindowText), QColor("#333333"));
}

TEST_F(TextFields, TheSearchBoxShowsOneSpinnerInTheButtonsPlaceWhileInProgress)
{
    TextInputWithButton input;
    input.resize(240, 28);
    // Qt reports a child as visible only while its window is shown, so the isVisible() checks
    // below depend on this.
    input.show();
    // The spinner does not exist until the first showProgress(). Hiding it later keeps the object,
    // which is why the pointer taken below stays usable to the end.
    EXPECT_EQ(input.progressIndicator(), nullptr);
    input.showProgress();
    SpinnerView* spinner = input.progressIndicator();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible() && spinner->isAnimating());
    EXPECT_FALSE(input.button().isVisible());
    input.hideProgress();
    EXPECT_FALSE(spinner->isVisible() || spinner->isAnimating());
    EXPECT_TRUE(input.button().isVisible());
    input.showProgress();
    EXPECT_EQ(input.progressIndicator(), spinner);  // the same one again
}

TEST_F(TextFields, FontsShrinkToFitButNeverToTheMinimumItself)
{
    QLabel fits("Fits");
    QFont font = fits.font();
    font.setPointSize(13);
    fits.setFont(font);
    fits.resize(400, 20);
    FontSizeCalculator::shrinkFontToFit(fits, 10);
    EXPECT_EQ(fits.font().pointSize(), 13);

    QLabel tooLong("A file name far too long for the narrow column it is shown in");
    tooLong.setFont(font);
    tooLong.resize(20, 20);
    // Here the minimum is exclusive: starting from 13 with a minimum of 10, the size stops at 11
    // even though the text still does not fit 20 pixels.
    FontSizeCalculator::shrinkFontToFit(tooLong, 10);
    EXPECT_EQ(tooLong.font().pointSize(), 11);  // 12, then 11, never 10

    QFont fourteen = font;
    fourteen.setPointSize(14);
    // fittingFont, unlike shrinkFontToFit, may return the minimum itself. With no texts to measure
    // it gives 12, not the 14 passed in.
    EXPECT_EQ(FontSizeCalculator({}).fittingFont(fourteen, 2, 200, 12).pointSize(), 12);
    // One text wraps to several lines at every size, the other stays on one: down to the minimum.
    const FontSizeCalculator uneven({"Connected", "Disconnecting from the drive while the files are uploaded"});
    EXPECT_EQ(uneven.fittingFont(fourteen, 2, 90, 12).pointSize(), 12);
    // Texts of one line each fit at once.
    EXPECT_EQ(FontSizeCalculator({"Connected", "Offline"}).fittingFont(fourteen, 2, 400, 12).pointSize(), 14);
    EXPECT_EQ(FontSizeCalculator::shared().fittingFont(fourteen, 2, 400, 12).pointSize(), 14);
}

}  // namespace
