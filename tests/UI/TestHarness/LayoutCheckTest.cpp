// The screenshot walk's layout check over small offscreen windows: each kind of fault it must find (a cut
// label, a cut button title, a cut column title, a widget outside its window, two widgets over each
// other, two full-size pages shown at once, a macOS key name) is reported, and the same window laid out
// soundly, marked as eliding or as floating, stacking its pages, with a screen presented over it whole (marked
// as floating, as presented screens are) or with the covering widget made transparent or hidden, is not.
// The walk itself checks a window that has no name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "UI/TestHarness/LayoutCheck.h"
#include "UI/TestHarness/ScreenshotWalk.h"
#include "tests/support/TemporaryFolder.h"

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneUIMainWindowTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

const QString kLongText = QStringLiteral("Excluded from upload because of its name");

struct Case {
    const char* name;
    std::function<void(QWidget& window)> build;  // fills a 300x200 window
    const char* expected;                         // a part of the one problem, or nullptr: none
};

void placeLabel(QWidget& window, int width, bool elides = false)
{
    auto* label = new QLabel(kLongText, &window);
    label->setObjectName("Reason");
    label->setGeometry(10, 10, width, 24);
    if (elides)
        label->setProperty(LayoutCheck::kElidesProperty, true);
}

void placeButton(QWidget& window, int width)
{
    auto* button = new QPushButton(kLongText, &window);
    button->setObjectName("Retry");
    button->setGeometry(10, 10, width, 30);
}

void placeTable(QWidget& window, int firstColumnWidth, QString date = {})
{
    auto* model = new QStandardItemModel(1, 2, &window);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Modified")});
    model->setItem(0, 1, new QStandardItem(date));
    auto* table = new QTableView(&window);
    table->setModel(model);
    table->setGeometry(0, 0, 300, 200);
    table->horizontalHeader()->resizeSection(0, 100);
    table->horizontalHeader()->resizeSection(1, firstColumnWidth);
}

// A list with a label placed at `labelTop` (a list 10..110 px high), the label floating by design or not.
void placeLabelBy(QWidget& window, int labelTop, bool floats = false)
{
    auto* list = new QTableView(&window);
    list->setObjectName("Recents-List");
    list->setGeometry(10, 10, 280, 100);
    auto* label = new QLabel(QStringLiteral("Loading"), &window);
    label->setObjectName("Recents-Loading");
    label->setGeometry(10, labelTop, 120, 24);
    if (floats)
        label->setProperty(LayoutCheck::kOverlayProperty, true);
}

// A scroll area over a list that does not scroll itself (as tall as its rows): one label near the top,
// as wide as given, and one far down, out of the area's sight.
void placeNestedList(QWidget& window, int nearWidth)
{
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 200);
    auto* list = new QListWidget;
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFixedSize(280, 900);
    area->setWidget(list);
    auto* near = new QLabel(QStringLiteral("Near the top"), list->viewport());
    near->setObjectName("Near");
    near->setGeometry(0, 10, nearWidth, 24);
    (new QLabel(QStringLiteral("Far down"), list->viewport()))->setGeometry(0, 800, 20, 24);
}

const Case kCases[] = {
    {"LabelBelowAList", [](QWidget& window) { placeLabelBy(window, 120); }, nullptr},
    {"LabelOverAList", [](QWidget& window) { placeLabelBy(window, 40); }, "Recents-List: overlaps Recents-Loading (120x24 px shared)"},
    {"LabelTouchingAList", [](QWidget& window) { placeLabelBy(window, 109); }, nullptr},
    {"FloatingLabelOverAList", [](QWidget& window) { placeLabelBy(window, 40, true); }, nullptr},
    {"HiddenLabelOverAList",
     [](QWidget& window) {
         placeLabelBy(window, 40);
         window.findChild<QLabel*>("Recents-Loading")->hide();
     },
     nullptr},
    {"TransparentLabelOverAList",
     [](QWidget& window) {
         placeLabelBy(window, 40);
         auto* label = window.findChild<QLabel*>("Recents-Loading");
         auto* effect = new QGraphicsOpacityEffect(label);
         effect->setOpacity(0);
         label->setGraphicsEffect(effect);
     },
     nullptr},
    {"ScreenPresentedOverTheWholeWindow",
     [](QWidget& window) {
         placeLabelBy(window, 120);
         auto* screen = new QWidget(&window);
         screen->setGeometry(window.rect());
         screen->setProperty(LayoutCheck::kOverlayProperty, true);
     },
     nullptr},
    // The home tab's browsing and search pages: both as large as the window, so only one may be shown.
    {"TwoFullSizePagesShownAtOnce",
     [](QWidget& window) {
         for (const char* name : {"Home-Browse", "Home-Search"}) {
             auto* page = new QWidget(&window);
             page->setObjectName(name);
             page->setGeometry(window.rect());
         }
     },
     "Home-Browse: overlaps Home-Search (300x200 px shared)"},
    {"FullSizePageOverAHiddenOne",
     [](QWidget& window) {
         for (const char* name : {"Home-Browse", "Home-Search"}) {
             auto* page = new QWidget(&window);
             page->setObjectName(name);
             page->setGeometry(window.rect());
         }
         window.findChild<QWidget*>("Home-Browse")->hide();
     },
     nullptr},
    {"FullSizePagesOfAStackedWidget",
     [](QWidget& window) {
         auto* stack = new QStackedWidget(&window);
         stack->setGeometry(window.rect());
         for (const char* name : {"Home-Browse", "Home-Search"}) {
             auto* page = new QWidget;
             page->setObjectName(name);
             stack->addWidget(page);
         }
         stack->setCurrentIndex(1);
     },
     nullptr},
    {"PagesStackedAllAtOnce",
     [](QWidget& window) {
         auto* stack = new QStackedLayout(&window);
         stack->setStackingMode(QStackedLayout::StackAll);
         stack->addWidget(new QLabel(QStringLiteral("Back")));
         stack->addWidget(new QLabel(QStringLiteral("Front")));
     },
     nullptr},
    {"ChildrenOfOneWidgetOverIt",
     [](QWidget& window) {
         auto* panel = new QWidget(&window);
         panel->setGeometry(0, 0, 300, 200);
         auto* layout = new QVBoxLayout(panel);
         layout->addWidget(new QLabel(QStringLiteral("Title")));
         layout->addWidget(new QPushButton(QStringLiteral("Retry")));
     },
     nullptr},
    {"WideLabel", [](QWidget& window) { placeLabel(window, 280); }, nullptr},
    {"NarrowLabel", [](QWidget& window) { placeLabel(window, 90); }, "Reason: text \"Excluded from upload because of its name\" is cut off"},
    {"NarrowLabelThatElides", [](QWidget& window) { placeLabel(window, 90, true); }, nullptr},
    {"LabelPastTheWindowEdge",
     [](QWidget& window) {
         auto* label = new QLabel(QStringLiteral("Search"), &window);
         label->setObjectName("Search");
         label->setGeometry(250, 10, 80, 24);
     },
     "Search: lies outside the window"},
    {"WideButton", [](QWidget& window) { placeButton(window, 290); }, nullptr},
    {"NarrowButton", [](QWidget& window) { placeButton(window, 100); }, "Retry: title \"Excluded from upload because of its name\" is cut off"},
    {"WideColumn", [](QWidget& window) { placeTable(window, 150); }, nullptr},
    {"NarrowColumn", [](QWidget& window) { placeTable(window, 40); }, "column \"Date Modified\" is cut off"},
    {"WideCell", [](QWidget& window) { placeTable(window, 180, QStringLiteral("29 Dec 2026 01:27:57")); }, nullptr},
    {"NarrowCell", [](QWidget& window) { placeTable(window, 110, QStringLiteral("29 Dec 2026 01:27:57")); }, "cell \"29 Dec 2026 01:27:57\" is cut off"},
    {"ScrolledContentBeyondTheViewport",
     [](QWidget& window) {
         auto* area = new QScrollArea(&window);
         area->setGeometry(0, 0, 300, 200);
         auto* content = new QWidget;
         content->resize(280, 900);
         area->setWidget(content);
         (new QLabel(QStringLiteral("Far down"), content))->setGeometry(0, 800, 200, 24);
     },
     nullptr},
    // A list as tall as its rows inside a scroll area (the search results): a row the outer area scrolled
    // out of sight is not cut off; one in sight that is too narrow is.
    {"NestedListScrolledOutOfSight", [](QWidget& window) { placeNestedList(window, 200); }, nullptr},
    {"NestedListNarrowInSight", [](QWidget& window) { placeNestedList(window, 40); }, "Near: text \"Near the top\" is cut off"},
    {"MacKeyInAPlaceholder",
     [](QWidget& window) {
         auto* field = new QLineEdit(&window);
         field->setObjectName("Home-SearchBar");
         field->setGeometry(10, 10, 280, 28);
         field->setPlaceholderText(QStringLiteral("Search for files and folders... - Command+Shift(⇧)+Space"));
     },
     "Home-SearchBar: names a macOS key"},
    {"MacKeySymbolInAButton",
     [](QWidget& window) {
         auto* button = new QPushButton(QStringLiteral("⌘K"), &window);
         button->setGeometry(10, 10, 200, 30);
     },
     "names a macOS key: \"⌘K\""},
    {"LinuxKeyNames",
     [](QWidget& window) {
         auto* field = new QLineEdit(&window);
         field->setGeometry(10, 10, 280, 28);
         field->setPlaceholderText(QStringLiteral("Search... - Super+Shift(⇧)+Space"));
     },
     nullptr},
};

class LayoutCheckCase : public testing::TestWithParam<Case> {};

TEST_P(LayoutCheckCase, ReportsExactlyTheFaultOfTheWindow)
{
    ensureApplication();
    auto window = std::make_unique<QWidget>();
    window->setObjectName("Window");
    window->resize(300, 200);
    GetParam().build(*window);
    window->show();
    QApplication::processEvents();

    auto problems = LayoutCheck::problems(*window);
    if (!GetParam().expected) {
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? std::string("no problem") : problems.back());
    EXPECT_NE(problems.front().find(GetParam().expected), std::string::npos) << problems.front();
    EXPECT_EQ(problems.front().rfind("Window: ", 0), 0u) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutCheckCase, testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

// A window its code did not name is written under its class's name and its faults are listed.
TEST(ScreenshotWalkLayout, ChecksAWindowWithoutAName)
{
    ensureApplication();
    TemporaryFolder folder;
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    placeLabelBy(*window, 40);
    window->show();
    QApplication::processEvents();

    ASSERT_GE(ScreenshotWalk::writeNow(folder.path(), std::nullopt), 1);
    // Windows other tests of this process left open are written beside it, under names of their own.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "QWidget.png"));
    std::ifstream file(folder.path() / ScreenshotWalk::kLayoutProblemsFile);
    std::string problems((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(problems.find("QWidget: Recents-List: overlaps Recents-Loading (120x24 px shared)\n"), std::string::npos) << problems;
}

}  // namespace
