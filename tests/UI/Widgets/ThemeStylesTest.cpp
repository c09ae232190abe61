// The theme's catalogue applied to widgets offscreen: composed members set what their base sets and
// then their own, a later font wins over a shrunk one, the light look holds inside a dark window, and
// the cell, toast and button styles reach the parts they name.
#include <gtest/gtest.h>

#include <set>

#include <QLabel>
#include <QLineEdit>

#include "Components/UIKit/Theme/Theme.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Buttons/HoverableButton.h"
#include "UI/Kit/Tables/FileCell.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Tooltips/ToastNotificationView.h"
#include "tests/support/QtWidgetTests.h"

namespace {

// Takes styles from a default-constructed Theme, by getter or by member name, applies them through
// ThemeStyles and reads back what the widget ended up with. A name lookup that finds nothing gives
// an empty result; the tests dereference theirs directly, so the names used here have to match the
// catalogue. Expected font sizes go through ThemeStyles::font rather than literal numbers, so they
// follow whatever size that function gives. The theme is const and can be shared by a whole test
// body, while widgets are made only after SetUp has the application ready.
class ThemeStylesTest : public testing::Test {
protected:
    void SetUp() override { offscreenApplication(); }
    const Theme theme{};
};

TEST_F(ThemeStylesTest, MembersWithTheSameSettingsStyleAFieldAlikeAndEveryMemberHasOneName)
{
    EXPECT_EQ(theme.textStyle("confirmationTitleStyle"), theme.textStyle("progressMessageStyle"));
    EXPECT_EQ(theme.textStyle("confirmationMessageStyle"), theme.textStyle("primaryTextStyle"));
    auto disabledFace = *theme.textStyle("disabledSearchDropdownFaceLabelStyle");
    // The last component is the opacity as a fraction: the same 0x33 grey at half strength.
    EXPECT_EQ(disabledFace.color, (ThemeColor{0x33, 0x33, 0x33, 0.5}));
    auto action = theme.actionButtonStyle();
    EXPECT_EQ(action.disabledBackgroundColor, (ThemeColor{0x38, 0x98, 0xec, 0.5}));
    EXPECT_FALSE(action.disabledTextColor) << "a disabled action button keeps its white title";
    EXPECT_FALSE(theme.textStyle("actionButtonStyle")) << "a member of another family";
    EXPECT_FALSE(theme.textStyle("noSuchStyle"));
    auto names = theme.memberNames();
    // A set drops repeats, so equal sizes mean no name occurs twice: a, a, b would give 2 against
    // 3.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST_F(ThemeStylesTest, ALaterFontWinsOverTheShrinkingOfTheHeaderTitle)
{
    QLabel title(QString("Connection details of the drive Team Projects ").repeated(2));
    // The title must be far too long for this width before the style is applied, or there would be
    // nothing to shrink and the first check would fail.
    title.resize(120, 30);
    ThemeStyles::apply(theme.headerTitleStyle(), title);
    EXPECT_LT(title.font().pointSizeF(), ThemeStyles::font({OpenSansWeight::regular, 20}).pointSizeF()) << "a long title shrinks";
    EXPECT_GE(title.font().pointSizeF(), ThemeStyles::font({OpenSansWeight::regular, 16}).pointSizeF()) << "never below the minimum";
    ThemeStyles::apply(*theme.textStyle("connectionDetailsTitleLabelStyle"), title);
    // The second style sets its size outright: exactly bold 18, with nothing left of the earlier
    // shrinking, though the title is still too long for 120 pixels.
    EXPECT_EQ(title.font().pointSizeF(), ThemeStyles::font({OpenSansWeight::bold, 18}).pointSizeF());
    EXPECT_TRUE(title.font().bold());
}

TEST_F(ThemeStylesTest, TheLightLookHoldsInsideADarkWindow)
{
    QWidget window;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    // A child takes from its parent's palette each role it has not set itself. The dark colours
    // therefore reach both labels unless a style pins its own.
    window.setPalette(dark);
    auto* label = new QLabel("Preferences", &window);
    ThemeStyles::apply(theme.primaryTextStyle(), *label);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
    // The background is pinned together with the text colour; dark 0x33 text on the inherited 0x20
    // window would hardly be readable.
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white));
    auto* unpinned = new QLabel("Path", &window);
    ThemeStyles::apply(*theme.textStyle("alertPathLabelStyle"), *unpinned);  // font only
    EXPECT_EQ(unpinned->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(ThemeStylesTest, AnInputStyleGivesThePlaceholderItsGreyAndALinkTitleItsBlue)
{
    QLineEdit field;
    field.setPlaceholderText("Username");
    ThemeStyles::apply(*theme.textStyle("loginTextFieldStyle"), field);
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), QColor(0x8d, 0x8d, 0x8d));
    EXPECT_EQ(field.font().pointSizeF(), ThemeStyles::font({OpenSansWeight::regular, 14}).pointSizeF());
    // Either spelling of the same grey will do, as 0xcc is 204.
    EXPECT_TRUE(field.styleSheet().contains("#cccccc") || field.styleSheet().contains("204, 204, 204"));
    HoverableButton help("Help");
    ThemeStyles::apply(*theme.buttonTitleStyle("helpButtonStyle"), help);
    EXPECT_EQ(help.palette().color(QPalette::ButtonText), QColor(0x21, 0x89, 0xd2));
    EXPECT_EQ(help.hoverCursor(), Qt::PointingHandCursor);
    EXPECT_EQ(help.textPaddingLeft(), -2);
}

TEST_F(ThemeStylesTest, TheFileCellWithoutNameHoverLetsClicksThroughItsName)
{
    FileCell hovering;
    FileCell inert;
    ThemeStyles::applyFileCellStyle(theme, hovering);
    // The third argument turns the name's hover off; left out, as for the other cell, the name
    // hovers and takes clicks.
    ThemeStyles::applyFileCellStyle(theme, inert, true);
    EXPECT_TRUE(hovering.nameButton()->shouldHover());
    EXPECT_TRUE(hovering.nameButton()->shouldHitTest());
    EXPECT_FALSE(inert.nameButton()->shouldHover());
    EXPECT_FALSE(inert.nameButton()->shouldHitTest());
    EXPECT_FALSE(inert.nameButton()->isTitleUnderlined());
    // The path button still gets its grey in the inert cell: the flag does not skip the rest of
    // the style.
    EXPECT_EQ(inert.pathButton()->palette().color(QPalette::ButtonText), QColor(0x8d, 0x8d, 0x8d));
}

TEST_F(ThemeStylesTest, TheToastStyleColoursItsLabelAndBackground)
{
    ToastNotificationView toast;
    toast.label()->setText("Link copied");
    ThemeStyles::apply(theme.toastNotificationStyle(), toast);
    // The height is asked for after the text and the font are set, since both decide how much room
    // the label needs.
    toast.resize(240, toast.heightForWidth(240));
    EXPECT_EQ(toast.label()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(toast.label()->font().pointSizeF(), ThemeStyles::font({OpenSansWeight::semibold, 11}).pointSizeF());
    // Rendering the toast checks the colour really painted, which a palette value alone would not
    // prove. The pixel is taken close to the corner.
    QImage picture = toast.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(0xf5, 0xa6, 0x23));
}

TEST_F(ThemeStylesTest, ACompoundStyleReachesEachOfItsPartsAndAMissingPartStopsTheProcess)
{
    QWidget empty;
    auto* button = new GenericActionButton("Add drive", &empty);
    auto* label = new QLabel("No drives yet", &empty);
    // The outlet name is how a compound style finds its part, so it must be set before apply() and
    // match the name the style uses.
    ThemeStyles::setOutlet(*button, "addDriveButton");
    ThemeStyles::setOutlet(*label, "addDriveLabel");
    ThemeStyles::apply(*theme.compoundStyle("drivesEmptyViewStyle"), empty);
    EXPECT_EQ(button->currentBackgroundColor(), QColor(0x38, 0x98, 0xec));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x8d, 0x8d, 0x8d));
    EXPECT_EQ(label->font().pointSizeF(), ThemeStyles::font({OpenSansWeight::regular, 14}).pointSizeF()) << "the later font wins";
    QWidget status;
    auto* statusField = new QLabel("Unreachable", &status);
    ThemeStyles::setOutlet(*statusField, "statusTextField");
    ThemeStyles::apply(*theme.compoundStyle("hostnameStatusErrorCellStyle"), status);
    EXPECT_EQ(statusField->palette().color(QPalette::WindowText), QColor(0xd0, 0x02, 0x1b));
    // In this style the death test runs the test binary again for its child process instead of
    // carrying on from a bare fork, which suits a process where Qt may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QWidget partless;
    // The process ends in the child only, and its error output must match the text given here. The
    // widget has no children at all, so the lookup of the label fails.
    EXPECT_DEATH(ThemeStyles::apply(*theme.compoundStyle("recentsEmptyViewStyle"), partless), "noFilesLabel is missing");
}

}  // namespace
