// The dropdowns offscreen, found by name: opening and closing by the face, refusals, choices with and
// without telling the screen, a press elsewhere closing the list and still reaching its control, and
// the options list that never lets a disabled option be picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Dropdown/OptionsDropdownFace.h"
#include "UI/Kit/Dropdown/OptionsDropdownListViewController.h"
#include "UI/Kit/Dropdown/OptionsWithImageDropdownListViewController.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;

namespace {

class Option final : public DropdownOption {
public:
    Option(std::string title, bool enabled = true) : m_title(std::move(title)), m_enabled(enabled) {}
    std::string title() const override { return m_title; }
    bool isEnabled() const override { return m_enabled; }

private:
    std::string m_title;
    bool m_enabled;
};

struct WithApplication {
    WithApplication() { offscreenApplication(); }
};

class Dropdowns : public testing::Test, private WithApplication {
protected:
    Dropdowns()
    {
        auto* layout = new QVBoxLayout(&window);
        face = new OptionsDropdownFace;
        list = new OptionsDropdownListViewController(options);
        list->setFace(face);
        dropdown = new Dropdown<DropdownOptionItem>(face, list, ThemeProvider::create());
        dropdown->setObjectName("Test-Dropdown");
        dropdown->setFaceAccessibility("Test-DropdownFace");
        dropdown->setListAccessibility("Test-DropdownList");
        dropdown->setOnExpand([this] { ++expands; });
        dropdown->setOnCollapse([this] { ++collapses; });
        dropdown->setOnChosenItem([this](const DropdownOptionItem& item) { told.push_back(item->title()); });
        layout->addWidget(dropdown);
        other = new QPushButton("Other");
        other->setObjectName("Test-Other");
        layout->addWidget(other);
        window.setGeometry(200, 200, 300, 200);
        window.show();
        processEventsUntil([this] { return list->tableView().model()->rowCount() == 3; });
    }
    std::vector<DropdownOptionItem> options{std::make_shared<Option>("Desktop application"), std::make_shared<Option>("Web browser"),
                                            std::make_shared<Option>("Disabled choice", false)};
    QWidget window;
    OptionsDropdownFace* face;
    OptionsDropdownListViewController* list;
    Dropdown<DropdownOptionItem>* dropdown;
    QPushButton* other;
    int expands = 0;
    int collapses = 0;
    std::vector<std::string> told;
};

TEST_F(Dropdowns, TheFaceOpensAndClosesTheListUnlessDisabledOrRefused)
{
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_TRUE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->contentsWindow().objectName(), "Test-Dropdown-Window");
    EXPECT_EQ(dropdown->contentsWindow().findChild<QTableView*>("Test-DropdownList"), &list->tableView());
    dropdown->expand();  // already open: nothing
    EXPECT_EQ(expands, 1);
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_FALSE(dropdown->isExpanded());
    dropdown->collapse();  // already closed: nothing
    EXPECT_EQ(collapses, 1);

    dropdown->setShouldExpand([] { return false; });
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_FALSE(dropdown->isExpanded());
    dropdown->setShouldExpand([] { return true; });

    QTest::mouseClick(face, Qt::LeftButton);
    ASSERT_TRUE(dropdown->isExpanded());
    dropdown->setDropdownEnabled(false);  // closes and restyles the face
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_FALSE(face->isFaceEnabled());
    EXPECT_TRUE(face->styleSheet().contains("0.5"));
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_FALSE(dropdown->isExpanded());
}

TEST_F(Dropdowns, ChoicesUpdateFaceAndListAndTellTheScreenOnlyWhenAskedTo)
{
    dropdown->choose(options[1], Dropdown<DropdownOptionItem>::Notify::no);  // the stored choice
    EXPECT_EQ(face->label().text(), "Web browser");
    EXPECT_EQ(face->label().objectName(), "Test-DropdownFace");
    EXPECT_TRUE(told.empty());

    dropdown->expand();
    list->pickRow(2);  // disabled: never picked
    EXPECT_TRUE(dropdown->isExpanded());
    EXPECT_EQ(list->tableView().model()->flags(list->tableView().model()->index(2, 0)), Qt::NoItemFlags);
    QTest::mouseClick(list->tableView().viewport(), Qt::LeftButton, {}, list->tableView().visualRect(list->tableView().model()->index(0, 0)).center());
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(told, std::vector<std::string>{"Desktop application"});
    EXPECT_EQ((*dropdown->chosenItem())->title(), "Desktop application");

    dropdown->setShouldChooseItem([](const DropdownOptionItem&) { return false; });
    dropdown->expand();
    list->pickRow(1);
    EXPECT_FALSE(dropdown->isExpanded());  // refused, still closed
    EXPECT_EQ((*dropdown->chosenItem())->title(), "Desktop application");
    EXPECT_EQ(face->label().text(), "Desktop application");
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(Dropdowns, APressElsewhereClosesTheListAndStillReachesItsControlAPressInTheListDoesNot)
{
    int clicked = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++clicked; });
    dropdown->expand();
    QTest::mousePress(list->tableView().viewport(), Qt::RightButton);
    EXPECT_TRUE(dropdown->isExpanded());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(clicked, 1);
}

TEST_F(Dropdowns, TheListHangsFromItsAnchorCorner)
{
    list->setMinimumWidth(face->width() + 100);  // wider than the face
    dropdown->setAnchor(DropdownAnchor::bottomRight);
    dropdown->expand();
    const QRect faceOnScreen(dropdown->mapToGlobal(QPoint(0, 0)), dropdown->size());
    const QRect listOnScreen = dropdown->contentsWindow().geometry();
    EXPECT_EQ(listOnScreen.right(), faceOnScreen.right());
    EXPECT_LT(listOnScreen.left(), faceOnScreen.left());
    EXPECT_EQ(listOnScreen.top(), faceOnScreen.bottom() + 1);
    dropdown->collapse();
    dropdown->setAnchor(DropdownAnchor::topLeft);
    dropdown->expand();
    EXPECT_EQ(dropdown->contentsWindow().geometry().top(), faceOnScreen.top());
    EXPECT_EQ(dropdown->contentsWindow().geometry().left(), faceOnScreen.left());
}

// The darkest and the lightest grey of the face's picture inside a rectangle.
std::pair<int, int> greyRange(const QImage& picture, const QRect& area)
{
    int darkest = 255;
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    return {darkest, lightest};
}

void writeFaceScreenshot(QWidget& face, const std::string& name)
{
    const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "dropdown-faces";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(face.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

// The face's caret is the application's caret image, 7 by 16, 9 from the trailing edge and 4 after the
// label, centred; a disabled face draws it at half strength, and the co-editing look shows the white caret
// on the action blue.
TEST_F(Dropdowns, TheOptionsFaceShowsTheCaretImageDimmedWhileDisabledAndTheCoEditingLookTheWhiteCaret)
{
    const auto image = [](const char* name) { return QPixmap(QString(":/images/%1.svg").arg(name)).toImage(); };
    ASSERT_FALSE(image("dropdown_caret_ic").isNull());
    ASSERT_FALSE(image("popup_dropdown_caret_ic").isNull());
    EXPECT_EQ(image("dropdown_caret_ic").size(), QSize(7, 16));
    EXPECT_NE(image("dropdown_caret_ic"), image("popup_dropdown_caret_ic"));
    dropdown->choose(options[0], Dropdown<DropdownOptionItem>::Notify::no);
    QApplication::processEvents();
    auto& caret = face->caretImageView();
    EXPECT_EQ(caret.objectName(), "OptionsDropdownFace-Caret");
    EXPECT_EQ(caret.pixmap().toImage(), image("dropdown_caret_ic"));
    const QRect frame = caret.geometry();
    EXPECT_EQ(frame.size(), QSize(7, 16));
    EXPECT_EQ(face->width() - 1 - frame.right(), OptionsDropdownFace::kCaretTrailing);
    EXPECT_EQ(frame.left() - face->label().geometry().right() - 1, OptionsDropdownFace::kBetweenLabelAndCaret);
    EXPECT_LE(std::abs(frame.center().y() - face->rect().center().y()), 1);
    const QImage enabled = face->grab().toImage();
    const auto [enabledDarkest, background] = greyRange(enabled, frame);
    EXPECT_LT(enabledDarkest, 80) << "the caret is drawn in the text's dark grey";
    EXPECT_GT(background, 240) << "on the face's white";
    writeFaceScreenshot(*face, "options-face");

    dropdown->setDropdownEnabled(false);
    EXPECT_EQ(caret.pixmap().toImage(), image("dropdown_caret_ic")) << "the same image, dimmed";
    const auto [disabledDarkest, disabledBackground] = greyRange(face->grab().toImage(), frame);
    EXPECT_GT(disabledDarkest, enabledDarkest + 50) << "a disabled face draws its caret at half strength";
    EXPECT_GT(disabledBackground, 240);
    writeFaceScreenshot(*face, "options-face-disabled");
    dropdown->setDropdownEnabled(true);
    EXPECT_EQ(greyRange(face->grab().toImage(), frame).first, enabledDarkest) << "enabled again, at full strength";

    face->setStyleGetter(&OptionsDropdownFace::collaborationDropdownFaceStyle);
    face->applyTheme(ThemeProvider::shared()->currentTheme());
    QApplication::processEvents();
    EXPECT_EQ(caret.pixmap().toImage(), image("popup_dropdown_caret_ic"));
    const QImage blue = face->grab().toImage();
    EXPECT_EQ(QColor(blue.pixel(frame.left() - 2, frame.top())), QColor("#3898ec")) << "the face is the action blue";
    EXPECT_EQ(greyRange(blue, frame).second, 255) << "with the white caret";
    EXPECT_EQ(face->label().palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    writeFaceScreenshot(*face, "collaboration-face");
    face->setStyleGetter(&OptionsDropdownFace::optionsDropdownFaceStyle);
    face->applyTheme(ThemeProvider::shared()->currentTheme());
    EXPECT_EQ(caret.pixmap().toImage(), image("dropdown_caret_ic")) << "the options look takes its own caret back";
}

class ImageOption final : public DropdownOptionWithImage {
public:
    ImageOption(std::string title, std::string image, bool enabled = true)
        : m_title(std::move(title)), m_image(std::move(image)), m_enabled(enabled)
    {
    }
    std::string title() const override { return m_title; }
    bool isEnabled() const override { return m_enabled; }
    std::string imageName() const override { return m_image; }

private:
    std::string m_title;
    std::string m_image;
    bool m_enabled;
};

TEST(DropdownsWithImages, EachOptionShowsItsImageBeforeItsTitleInAListOfFixedWidth)
{
    offscreenApplication();
    std::vector<DropdownOptionItem> options{std::make_shared<ImageOption>("Word document", "mime_word"),
                                            std::make_shared<ImageOption>("Spreadsheet", "mime_excel"),
                                            std::make_shared<ImageOption>("No picture", ""),
                                            std::make_shared<ImageOption>("Not installed", "mime_powerpoint", false)};
    OptionsWithImageDropdownListViewController list(options);
    std::vector<std::string> picked;
    list.setItemChooser([&](const DropdownOptionItem& option) { picked.push_back(option->title()); });
    ASSERT_TRUE(processEventsUntil([&] { return list.tableView().model()->rowCount() == 4; }));
    auto* model = list.tableView().model();
    auto word = model->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(word.isNull());
    EXPECT_EQ(word.pixmap(16, 16).toImage(), QIcon(":/images/mime_word.svg").pixmap(16, 16).toImage());
    EXPECT_NE(model->index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage(), word.pixmap(16, 16).toImage());
    EXPECT_FALSE(model->index(2, 0).data(Qt::DecorationRole).isValid()) << "an option without a picture shows none";
    EXPECT_EQ(model->index(0, 0).data().toString(), "Word document");
    list.pickRow(3);
    list.pickRow(1);
    EXPECT_EQ(picked, (std::vector<std::string>{"Spreadsheet"})) << "a disabled option is never picked";
    const int natural = list.sizeHint().width();
    list.setListWidth(260);
    EXPECT_EQ(list.sizeHint().width(), 260);
    EXPECT_EQ(list.sizeHint().height(), 4 * OptionsDropdownListViewController::kDefaultRowHeight + 2);
    list.setListWidth(std::nullopt);
    EXPECT_EQ(list.sizeHint().width(), natural);
}

class TippedImageOption final : public DropdownOptionWithImage {
public:
    TippedImageOption(std::string title, bool enabled, std::optional<std::string> tip = std::nullopt)
        : m_title(std::move(title)), m_enabled(enabled), m_tip(std::move(tip))
    {
    }
    std::string title() const override { return m_title; }
    bool isEnabled() const override { return m_enabled; }
    std::string imageName() const override { return "mime_word"; }
    std::optional<PopoverTooltipProperties> tooltip() const override
    {
        if (!m_tip)
            return std::nullopt;
        PopoverTooltipProperties properties;
        properties.message = *m_tip;
        return properties;
    }

private:
    std::string m_title;
    bool m_enabled;
    std::optional<std::string> m_tip;
};

// In a dropdown, the list with images tells the screen the clicked option and never a disabled one, whose
// explanation still shows under the pointer; its rows are named by the screen's prefix.
TEST(DropdownsWithImages, TheDropdownReportsTheClickedOptionAndNeverADisabledOneWhoseTooltipStillShows)
{
    offscreenApplication();
    std::vector<DropdownOptionItem> options{std::make_shared<TippedImageOption>("Blocked", false, "Not for this file."),
                                            std::make_shared<TippedImageOption>("Open", true)};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* face = new OptionsDropdownFace;
    face->setAutoUpdateLabelText(false);
    face->label().setText("Choose...");
    auto* list = new OptionsWithImageDropdownListViewController(std::make_shared<DropdownOptionsWithImageProvider>(options));
    list->setFace(face);
    list->setListWidth(285);
    list->setRowHeight(36);
    list->setEntryAccessibilityPrefix("Test-Entry-");
    auto popovers = std::make_shared<PopoverTooltipCenter>(ThemeProvider::shared());
    list->setPopoverCenter(popovers);
    auto* dropdown = new Dropdown<DropdownOptionItem>(face, list, ThemeProvider::shared());
    std::vector<std::string> told;
    dropdown->setOnChosenItem([&](const DropdownOptionItem& item) { told.push_back(item->title()); });
    layout->addWidget(dropdown);
    window.setGeometry(200, 200, 320, 120);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return list->tableView().model()->rowCount() == 2; }));
    auto& table = list->tableView();
    EXPECT_EQ(table.model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), "Test-Entry-0");
    EXPECT_EQ(table.model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), "Test-Entry-1");
    QTest::mouseClick(face, Qt::LeftButton);
    ASSERT_TRUE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->contentsWindow().width(), 285);
    const QPoint blocked = table.visualRect(table.model()->index(0, 0)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(blocked), table.viewport()->mapToGlobal(QPointF(blocked)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &move);
    ASSERT_TRUE(popovers->isShown()) << "a disabled option explains itself";
    EXPECT_EQ(popovers->tooltip()->descriptionLabel().text(), "Not for this file.");
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, blocked);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(dropdown->isExpanded()) << "a click on a disabled option leaves the list open";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table.viewport(), &leave);
    EXPECT_FALSE(popovers->isShown()) << "leaving the list closes the explanation";
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(table.model()->index(1, 0)).center());
    EXPECT_EQ(told, std::vector<std::string>{"Open"});
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(face->label().text(), "Choose...") << "the face keeps its own text";
}

// The list is as high as its visible rows, and two thirds of a row more when it scrolls; a scroll alpha
// of 0 hides the scroll bar.
TEST(DropdownsWithImages, TheListShowsAtMostItsVisibleRowsAndAPartRowWhenItScrolls)
{
    offscreenApplication();
    struct Case {
        int options;
        int height;  // and the border
    };
    for (const Case c : {Case{12, 10 * 42 + 28 + 2}, Case{3, 3 * 42 + 2}, Case{10, 10 * 42 + 2}}) {
        SCOPED_TRACE(c.options);
        std::vector<DropdownOptionItem> options;
        for (int index = 0; index < c.options; ++index)
            options.push_back(std::make_shared<TippedImageOption>("Option " + std::to_string(index), true));
        OptionsWithImageDropdownListViewController list(options);
        list.setRowHeight(42);
        list.setVisibleRowsLimit(10);
        list.setScrollAlpha(0);
        ASSERT_TRUE(processEventsUntil([&] { return list.tableView().model()->rowCount() == c.options; }));
        EXPECT_EQ(list.sizeHint().height(), c.height);
        EXPECT_EQ(list.tableView().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

}  // namespace
