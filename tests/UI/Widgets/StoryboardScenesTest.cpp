// The controllers made through the storyboards' wireframes: the simple tooltip, the progress dialog, the
// advanced window's container, the language dropdown's list and the onboarding window's parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "Components/Preferences/LanguageSettingsProvider.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Dropdown/LanguageDropdownFace.h"
#include "UI/Kit/Dropdown/LanguageDropdownListViewController.h"
#include "UI/Kit/Tooltips/SimpleTooltipViewController.h"
#include "UI/Kit/Views/ProgressIndicators.h"
#include "UI/Main/Flows/AdvancedWireframe.h"
#include "UI/Main/Flows/ConfirmationWireframe.h"
#include "UI/Main/Flows/DropdownWireframe.h"
#include "UI/Main/Flows/OnboardingWireframe.h"
#include "UI/Main/Flows/TooltipsWireframe.h"
#include "UI/Main/Onboarding/OnboardingPageController.h"
#include "UI/Main/Onboarding/OnboardingPageViewController.h"
#include "UI/Main/Onboarding/OnboardingPageWindowController.h"
#include "UI/Settings/Advanced/AdvancedContainerViewController.h"
#include "UI/Settings/Drives/ProgressDialog.h"
#include "UI/Settings/InWindowMessages.h"
#include "Components/Search/SearchFilters.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "UI/Search/SearchFilterDropdownListViewController.h"
#include "tests/support/QtWidgetTests.h"

namespace {

// Writes the widget's picture to ui-screenshots/storyboard-scenes/<name>.png.
void writeScreenshot(QWidget& widget, const std::string& name)
{
    // create_directories makes the missing parents too and does nothing when the folder is already
    // there, so the scenes can write their pictures in any order.
    const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "storyboard-scenes";
    std::filesystem::create_directories(folder);
    // grab() renders the widget into a pixmap whether or not it is on a screen. A failed save
    // marks the test as failed but lets the rest of it run.
    EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

// The first child of a class (these controllers declare no meta-object of their own).
template <typename T>
T* childOf(QWidget& parent)
{
    // The recursive search asks for plain QWidget, which the meta-object system can answer, and
    // the dynamic_cast then tells the real C++ class.
    for (auto* widget : parent.findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget))
            return typed;
    // Null is a normal answer: the progress dialog's test waits for it as the sign that the dialog
    // is gone.
    return nullptr;
}

class StoryboardScenes : public testing::Test {
protected:
    // Qt needs the application object before the first widget is made, so this comes ahead of
    // every test body. TearDown also runs when an ASSERT has ended the body early.
    void SetUp() override { offscreenApplication(); }
    void TearDown() override { closeTopLevelWidgets(); }
};

}  // namespace

TEST_F(StoryboardScenes, TheSimpleTooltipComesFromTheTooltipsStoryboardUnderItsClassNameAndShowsItsLine)
{
    EXPECT_EQ(SimpleTooltipViewController::storyboardIdentifier(), "SimpleTooltipViewController");
    TooltipsWireframe tooltips;
    EXPECT_EQ(tooltips.storyboard(), "Tooltips");
    // Fatal, and placed before the instantiation, so that a missing scene is reported here.
    ASSERT_TRUE(StoryboardInstantiator("Tooltips").hasScene("SimpleTooltipViewController"));
    // A provider of the test's own rather than the shared one: its observer count then holds just
    // what this test registers.
    auto themes = ThemeProvider::create();
    {
        // The tooltip lives in an inner block, so it is destroyed at the closing brace and the
        // count after it shows whether its theme registration went too.
        auto tooltip = tooltips.instantiator().instantiate<SimpleTooltipViewController>();
        ASSERT_TRUE(tooltip);
        EXPECT_EQ(tooltip->text(), "");
        tooltip->setThemeProvider(themes);
        EXPECT_EQ(themes->observerCount(), 1u);
        tooltip->setText("Dec 29, 2026 1:15 PM");
        EXPECT_EQ(tooltip->label().text(), "Dec 29, 2026 1:15 PM");
        tooltip->setText("File name is too long");  // reused for another row
        EXPECT_EQ(tooltip->label().text(), "File name is too long");
        EXPECT_EQ(tooltip->label().objectName(), "SimpleTooltip-Label");
        tooltip->show();
        writeScreenshot(*tooltip, "SimpleTooltip");
    }
    EXPECT_EQ(themes->observerCount(), 0u) << "a released tooltip leaves no observer";
}

TEST_F(StoryboardScenes, TheProgressDialogShowsItsMessageOverASpinningIndicatorUntilItsOpenerDismissesIt)
{
    auto themes = ThemeProvider::create();
    {
        // This dialog is given no theme provider, so the one observer counted below belongs to the
        // dialog called themed.
        auto dialog = ConfirmationWireframe().instantiator().instantiate<ProgressDialog>(std::string("Preparing logs..."), nullptr);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->messageLabel().text(), "Preparing logs...");
        EXPECT_EQ(dialog->messageLabel().objectName(), "ConfirmationDialog-Message");
        EXPECT_TRUE(dialog->progressIndicatorView().isAnimating());
        ProgressDialog themed("Sending", nullptr, themes);
        EXPECT_EQ(themes->observerCount(), 1u);
    }
    // Both dialogs ended with the block above, and the count returns from 1 to 0.
    EXPECT_EQ(themes->observerCount(), 0u);

    // The settings windows' dialog centre shows its progress with the dialog.
    QWidget host;
    host.resize(480, 360);
    host.show();
    InWindowMessages messages(&host);
    messages.showProgress("Sending logs to support...");
    // The centre hands out no dialog, so the test looks for it among the host's descendants.
    auto* shown = childOf<ProgressDialog>(host);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message(), "Sending logs to support...");
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(messages.isAnyDialogShown());
    // The condition is never true, so this runs the event loop for the full 50 ms and gives the
    // host time to lay out and paint before its picture is taken.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    writeScreenshot(host, "ProgressDialog");
    messages.dismissProgress();
    EXPECT_FALSE(messages.isAnyDialogShown());
    // The centre reports no dialog at once, but the widget itself may leave the host on a later
    // turn of the event loop, hence the wait.
    EXPECT_TRUE(processEventsUntil([&] { return childOf<ProgressDialog>(host) == nullptr; }));
}

TEST_F(StoryboardScenes, TheAdvancedContainerEmbedsOnePageAtATimeAndStylesItsTitleOnceShown)
{
    auto themes = ThemeProvider::create();
    auto container = AdvancedWireframe().instantiator().instantiate<AdvancedContainerViewController>(nullptr);
    ASSERT_TRUE(container);
    container->configure(themes, 570, 420);
    EXPECT_EQ(container->width(), 570);
    EXPECT_EQ(container->titleLabel().text(), "Advanced");
    // configure() hands over the provider, but the registration waits for the first show. The
    // count of 1 further down is taken after show() for that reason.
    EXPECT_FALSE(container->isObservingTheme()) << "not before it shows";
    auto* first = new QWidget;
    auto* second = new QWidget;
    container->embed(first);
    EXPECT_EQ(first->parentWidget(), &container->containerView());
    // The first page is still read after this call, so embedding another page must hide the
    // earlier one without deleting it on the spot.
    container->embed(second);
    EXPECT_EQ(container->contentViewController(), second);
    EXPECT_TRUE(first->isHidden()) << "the earlier page leaves the container";
    container->show();
    EXPECT_TRUE(container->isObservingTheme());
    EXPECT_EQ(themes->observerCount(), 1u);
    // Destroying the container has to end its theme registration, with no hide() beforehand.
    container.reset();
    EXPECT_EQ(themes->observerCount(), 0u);
}

TEST_F(StoryboardScenes, TheLanguageListShowsEveryLanguageInRowsOf29AndHandsThePickedOneToTheDropdown)
{
    // release() gives up the unique_ptr's hold on the list. The raw pointer is configured here and
    // then handed to the Dropdown built below.
    auto* list = DropdownWireframe().instantiator().instantiate<LanguageDropdownListViewController>(nullptr).release();
    // The notifier is private to this test, so its observer count tells whether this one list is
    // listening.
    auto notifier = RefreshNotifier::create();
    auto provider = std::make_shared<LanguageSettingsProvider>(LanguageSettingsProvider::sortedLanguages(), notifier);
    list->configure(provider, ThemeProvider::shared());
    MainQueue::drain();  // the data source takes its rows on the main queue
    EXPECT_EQ(list->rowCount(), 6);
    // The height is the row count times the row height: 6 * 29 = 174, with nothing added for a
    // frame.
    EXPECT_EQ(list->height(), 174) << "six languages of 29";
    EXPECT_EQ(list->tableView().objectName(), "LanguageDropdown-List");
    EXPECT_EQ(list->tableView().model()->index(0, 0).data().toString(), "Deutsch");
    // -1 stands for no highlighted row. The same value must come back after the pick at the end.
    EXPECT_EQ(list->highlighted(), -1);

    QWidget window;
    auto* face = new LanguageDropdownFace;
    // Declared after the window it is given, so it is destroyed first.
    Dropdown<Language> dropdown(face, list, ThemeProvider::shared(), &window);
    std::vector<std::string> chosen;
    dropdown.setOnChosenItem([&](const Language& language) { chosen.push_back(language.code); });
    window.show();
    // The face takes the new name even though the handler is not called, so a stored preference
    // can be put in place without being reported as a user's choice.
    dropdown.choose(Language::english(), Dropdown<Language>::Notify::no);
    EXPECT_EQ(face->label().text(), "English");
    EXPECT_TRUE(chosen.empty()) << "a choice without notice tells no one";
    dropdown.expand();
    ASSERT_TRUE(dropdown.isExpanded());
    // The opened list gets its queued main queue work done before the observers are counted.
    MainQueue::drain();
    EXPECT_EQ(notifier->observerCount(), 1u) << "an open list follows its provider's refreshes";
    list->highlight(2);
    EXPECT_EQ(list->highlighted(), 2);
    writeScreenshot(dropdown.contentsWindow(), "LanguageDropdownList");
    // Row 0 is Deutsch, so the handler gets the code "de". The handler's call, the new name on the
    // face and the closing all happen inside this call: the checks below run without processing
    // events first.
    list->pickRow(0);
    EXPECT_EQ(chosen, std::vector<std::string>{"de"});
    EXPECT_EQ(face->label().text(), "Deutsch");
    EXPECT_FALSE(dropdown.isExpanded()) << "picking closes the list";
    EXPECT_EQ(list->highlighted(), -1);
    EXPECT_EQ(notifier->observerCount(), 0u) << "a closed list no longer follows refreshes";
}

// The language face: the globe image 9 from the leading edge, the name 7 after it and the caret image 9
// before the trailing edge, all centred; a disabled face draws both images at half strength.
TEST_F(StoryboardScenes, TheLanguageFaceShowsTheGlobeAndCaretImagesAroundTheNameAndDimsThemWhileDisabled)
{
    // Both sides of the later comparisons are turned into QImage, which compares by pixels, while
    // QPixmap has no such comparison.
    const auto image = [](const char* name) { return QPixmap(QString(":/images/%1.svg").arg(name)).toImage(); };
    // Two null images compare equal, so without these fatal checks a missing resource would let
    // the comparisons below pass with nothing drawn.
    ASSERT_FALSE(image("dropdown_globe_ic").isNull());
    ASSERT_FALSE(image("dropdown_caret_ic").isNull());
    EXPECT_EQ(image("dropdown_globe_ic").size(), QSize(12, 14));
    auto* list = DropdownWireframe().instantiator().instantiate<LanguageDropdownListViewController>(nullptr).release();
    list->configure(std::make_shared<LanguageSettingsProvider>(LanguageSettingsProvider::sortedLanguages(), RefreshNotifier::create()),
                    ThemeProvider::shared());
    QWidget window;
    auto* face = new LanguageDropdownFace;
    Dropdown<Language> dropdown(face, list, ThemeProvider::shared(), &window);
    window.show();
    dropdown.choose(Language::english(), Dropdown<Language>::Notify::no);
    // The layout has to run before the geometries are read.
    QApplication::processEvents();
    EXPECT_EQ(face->globeImageView().pixmap().toImage(), image("dropdown_globe_ic"));
    EXPECT_EQ(face->caretImageView().pixmap().toImage(), image("dropdown_caret_ic"));
    const QRect globe = face->globeImageView().geometry();
    const QRect caret = face->caretImageView().geometry();
    // The vertical place is half of what the 14 high image leaves of 28: (28 - 14) / 2 = 7, so the
    // globe covers x 9 to 20 and y 7 to 20.
    EXPECT_EQ(globe, QRect(9, (28 - 14) / 2, 12, 14));
    // QRect::right() is the last column inside the rectangle, left + width - 1. For the globe that
    // is 9 + 12 - 1 = 20, so the gap starts at 21 and the name at 21 + 7 = 28.
    EXPECT_EQ(face->label().geometry().left(), globe.right() + 1 + 7);
    EXPECT_EQ(caret.size(), QSize(7, 16));
    // The face's last column is kWidth - 1, so the difference counts the free columns after the
    // caret.
    EXPECT_EQ(LanguageDropdownFace::kWidth - 1 - caret.right(), 9);
    // QRect::center() rounds to whole pixels, so two centred rectangles may differ by one.
    EXPECT_LE(std::abs(caret.center().y() - face->rect().center().y()), 1);
    // Takes a new picture of the face on each call and returns the lowest grey in the area, from 0
    // for black to 255 for white. Widget coordinates are used as pixel coordinates, which holds at
    // a device pixel ratio of 1.
    const auto darkest = [&](const QRect& area) {
        const QImage picture = face->grab().toImage();
        int grey = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                grey = std::min(grey, qGray(picture.pixel(x, y)));
        return grey;
    };
    const int globeGrey = darkest(globe);
    const int caretGrey = darkest(caret);
    EXPECT_LT(globeGrey, 120) << "the globe is drawn";
    EXPECT_LT(caretGrey, 80) << "the caret is drawn";
    writeScreenshot(*face, "LanguageDropdownFace");
    dropdown.setDropdownEnabled(false);
    // Disabling leaves the label's pixmap as it was. The dimming happens while drawing, which is
    // why the next checks measure the grabbed picture instead.
    EXPECT_EQ(face->caretImageView().pixmap().toImage(), image("dropdown_caret_ic"));
    // Drawing at half strength moves a grey halfway to its background: over white, 100 becomes
    // about 178, a rise of 78. The margins of 40 and 50 leave room for antialiased edges.
    EXPECT_GT(darkest(globe), globeGrey + 40);
    EXPECT_GT(darkest(caret), caretGrey + 50);
    writeScreenshot(*face, "LanguageDropdownFace-Disabled");
    dropdown.setDropdownEnabled(true);
    // Enabling must give back exactly the first grey, so the dimming may not build up over
    // repeated changes.
    EXPECT_EQ(darkest(caret), caretGrey);
}

TEST_F(StoryboardScenes, OnboardingPagesAreControllersOfTheirOwnAndAPageControllerAskedOfAnotherStoryboardEndsTheProcess)
{
    auto model = std::make_shared<OnboardingPagesModel>(OnboardingPageGroupId::collaboration);
    // Fatal because pages[1] and model->pages()[1] are read below.
    ASSERT_GE(model->pages().size(), 2u);
    OnboardingWireframe onboarding;
    auto window = onboarding.instantiator().instantiate<OnboardingPageWindowController>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), "OnboardingPage-Window");
    auto* controller = onboarding.instantiator().instantiate<OnboardingPageController>(model, nullptr).release();
    std::vector<OnboardingPageViewController*> pages;
    // One controller is made per model page, in the model's order, so pages[i] and
    // model->pages()[i] describe the same page in the checks below.
    for (const auto& page : model->pages())
        pages.push_back(onboarding.instantiator().instantiate<OnboardingPageViewController>(page, ThemeProvider::shared(), controller).release());
    controller->setViewControllers(pages);
    controller->reload();
    window->setContentViewController(controller);
    window->show();
    ASSERT_EQ(controller->currentViewController(), pages[0]);
    EXPECT_EQ(pages[1]->titleLabel().text().toStdString(), model->pages()[1].title);
    EXPECT_EQ(pages[0]->titleLabel().objectName(), "OnboardingPage-Title");
    EXPECT_EQ(pages[0]->descriptionLabel().objectName(), "OnboardingPage-Description");
    // The button is found by its object name, so renaming it breaks this step.
    QTest::mouseClick(window->findChild<QPushButton*>("OnboardingPage-NextButton"), Qt::LeftButton);
    EXPECT_EQ(controller->currentViewController(), pages[1]);

    // EXPECT_DEATH runs the statement in a child process, so this one survives to try the second
    // class too. The expected text is a regular expression, hence the escaped parenthesis.
    EXPECT_DEATH(StoryboardInstantiator(TooltipsWireframe::kStoryboardName).instantiate<OnboardingPageController>(model, nullptr),
                 "Could not instantiate page controller of this type \\(identifier: OnboardingPageController");
    EXPECT_DEATH(StoryboardInstantiator(TooltipsWireframe::kStoryboardName).instantiate<OnboardingPageWindowController>(),
                 "Could not instantiate window controller of this type \\(identifier: OnboardingPageWindowController");
}

TEST_F(StoryboardScenes, FilterListsShowTheirGroupsAtMostFiveRowsHighAndAGroupLineChoosesNothing)
{
    struct Case {
        SearchFilterCategory category;
        int rows;
        double height;
    };
    // Eight and seven rows give the same height, 544 / 3 or about 181.33, so it is capped and does
    // not follow the count. Two rows stay below the cap and take 64, or 32 each.
    for (const auto& [category, rows, height] : {Case{SearchFilterCategory::type, 8, 544.0 / 3.0},
                                                 Case{SearchFilterCategory::uploadDate, 7, 544.0 / 3.0},
                                                 Case{SearchFilterCategory::updatedBy, 2, 64.0}}) {
        auto list = DropdownWireframe().instantiator().instantiate<SearchFilterDropdownListViewController>(nullptr);
        ASSERT_TRUE(list);
        list->configure(std::make_shared<FixedProvider<SearchFilterPtr>>(availableSearchFilters(category)),
                        std::make_shared<SearchFilterDropdownListViewModel>(), ThemeProvider::shared());
        MainQueue::drain();
        EXPECT_EQ(list->rowCount(), rows) << searchFilterCategoryWord(category);
        EXPECT_DOUBLE_EQ(list->listHeight(), height) << searchFilterCategoryWord(category);
        for (int row = 0; row < rows; ++row)
            EXPECT_FALSE(list->isMarked(row)) << "nothing chosen yet";
    }
    auto list = DropdownWireframe().instantiator().instantiate<SearchFilterDropdownListViewController>(nullptr);
    const auto groups = availableSearchFilters(SearchFilterCategory::type);
    // No view model is passed here, yet viewModel() is read further down, so the list must have
    // one of its own in that case.
    list->configure(std::make_shared<FixedProvider<SearchFilterPtr>>(groups), nullptr, ThemeProvider::shared());
    MainQueue::drain();
    std::vector<std::string> picked;
    list->setItemChooser([&](const SearchFilterPtr& filter) { picked.push_back(filter->title()); });
    list->pickRow(3);  // the line before the second group
    EXPECT_TRUE(picked.empty());
    // The first group fills rows 0 to 2 and the line is row 3, so row 4 is the second group's
    // first filter, groups[1][0].
    list->pickRow(4);
    EXPECT_EQ(picked, std::vector<std::string>{groups[1][0]->title()});
    // update() takes a filter, not a row: the list has to find row 4 from it, counting the line
    // between the groups.
    list->update(groups[1][0]);
    EXPECT_TRUE(list->isMarked(4));
    EXPECT_FALSE(list->isMarked(0));
    list->highlight(5);
    EXPECT_EQ(list->viewModel().highlighted, 5);
    // Widget sizes are whole numbers, so the cast cuts 181.33 down to 181.
    list->resize(180, static_cast<int>(list->listHeight()));
    list->show();
    writeScreenshot(*list, "SearchFilterDropdownList-type");
}
