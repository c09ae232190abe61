// The login window's widgets offscreen: the login button's busy look and identifiers, the domain field's
// grey completion, the error area of a page opened with an error, and pages shown while a transition
// still runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "Platform/Dispatch/MainQueue.h"
#include "UI/Login/DomainTextField.h"
#include "UI/Login/LoginBaseViewController.h"
#include "UI/Login/LoginButtonView.h"
#include "UI/Login/LoginContainerViewController.h"
#include "UI/Login/LoginWindowController.h"
#include "tests/support/WaitFor.h"

namespace {

// The first call creates the application and later calls return the same one. It is never deleted,
// so it lives until the process ends.
QApplication& application()
{
    // QApplication keeps a reference to argc and uses argv after construction, so both need static
    // storage to outlive this call.
    static int argc = 1;
    static char name[] = "OrvaneUILoginPagesTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform plugin is chosen while QApplication is constructed, so the variable is set
        // first; the 1 overwrites a value inherited from the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// One object stands in for both delegates. It drops each completion without calling it, so a model
// that hands over a login gets no answer, and the domains stay in call order.
class RecordingDomainFlow : public DomainFlowDelegate, public PasswordFlowDelegate {
public:
    void continueLoginWithDomain(const std::string& domain, LoginFormViewModel::Completion) override { domains.push_back(domain); }
    void continueLoginWithPassword(const std::string&, LoginFormViewModel::Completion) override {}
    void forgotPassword() override {}
    void open(const std::string&) override {}
    void startOver() override {}
    std::vector<std::string> domains;
};

class LoginPages : public testing::Test {
protected:
    void SetUp() override { application(); }
    // Searches the whole subtree by name and type; the type matters because LoginButtonView gives
    // its button and its label the same name. With several matches the last one wins, and null
    // means there was none.
    template <typename Widget>
    static Widget* child(QWidget& root, const char* name)
    {
        auto found = root.findChildren<Widget*>(name);
        return found.isEmpty() ? nullptr : found.last();
    }
};

}  // namespace

TEST_F(LoginPages, TheLoginButtonShowsItsSpinnerLeftOfTheTitleWhileDisabledAndNamesItsParts)
{
    LoginButtonView button;
    button.resize(260, 38);
    button.setTitle("Continue");
    button.setAccessibilityIdentifier("PasswordView-ContinueButton");
    EXPECT_EQ(button.actionButton().objectName(), "PasswordView-ContinueButton");
    EXPECT_EQ(button.titleLabel().objectName(), "PasswordView-ContinueButton");
    EXPECT_TRUE(button.objectName().isEmpty()) << "the view itself keeps no identifier";

    button.setButtonEnabled(false);
    EXPECT_FALSE(button.actionButton().isEnabled());
    EXPECT_TRUE(button.showsIndicator());
    button.setButtonEnabled(false);  // twice: still one spinner
    auto* container = button.titleLabel().parentWidget();
    EXPECT_EQ(button.titleLabel().geometry().left(), LoginButtonView::kIndicatorSize + LoginButtonView::kIndicatorSpacing)
        << "the title moves right of the spinner, 8 points apart";
    // findChildren searches all levels, so the three are counted wherever they sit below the
    // container; a second spinner would make it more.
    EXPECT_EQ(container->findChildren<QWidget*>().size(), 3) << "indicator container, one spinner, title";
    // One enable undoes two disables, so the state behaves as a flag and not as a count.
    button.setButtonEnabled(true);
    EXPECT_TRUE(button.actionButton().isEnabled());
    EXPECT_FALSE(button.showsIndicator());
    EXPECT_EQ(button.titleLabel().geometry().left(), 0) << "no gap is left";
}

TEST_F(LoginPages, TheDomainFieldCompletesABareNameInGreyAndContinuesWithTheWholeAddress)
{
    static const OrvaneDomain base("orvane.com");
    auto flow = std::make_shared<RecordingDomainFlow>();
    auto model = std::make_shared<DomainViewModel>(Username::plain("ann"), std::nullopt, true, std::nullopt, flow, base);
    std::unique_ptr<LoginBaseViewController> page(LoginWindowController::makePage(model));
    page->load();
    auto* field = child<DomainTextField>(*page, "DomainView-DomainTextField");
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "acme");
    // The completion is kept apart from the text: the field holds four characters and the cursor
    // stands after them, although the grey rest follows.
    EXPECT_EQ(field->text(), "acme");
    EXPECT_EQ(field->completion(), ".orvane.com");
    EXPECT_EQ(field->cursorPosition(), 4);
    QTest::keyClicks(field, ".");
    EXPECT_EQ(field->text(), "acme.");
    EXPECT_EQ(field->completion(), "") << "a dot ends the completion";
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->completion(), ".orvane.com");
    QTest::keyClick(field, Qt::Key_Return);
    // Return joins the two parts, "acme" and ".orvane.com". Comparing with a list of one also
    // rules out a second call.
    EXPECT_EQ(flow->domains, std::vector<std::string>{"acme.orvane.com"});
}

TEST_F(LoginPages, APasswordPageOpenedWithAnErrorShowsItUntilTheFirstKeystroke)
{
    auto flow = std::make_shared<RecordingDomainFlow>();
    std::string text = "Please check your credentials, then try again";
    auto model = std::make_shared<PasswordViewModel>(Username::plain("ann"), "Acme", "acme.orvane.com", false,
                                                     Error::make("t", 1, text, {{Error::kLocalizedDescriptionKey, text}}), flow);
    std::unique_ptr<LoginBaseViewController> page(LoginWindowController::makePage(model));
    page->load();
    // isVisible is true only when the ancestors are shown too, so the page has to be shown before
    // the label is checked.
    page->show();
    auto* error = child<QLabel>(*page, "PasswordView-ErrorLabel");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text().toStdString(), text);
    EXPECT_FALSE(child<QWidget>(*page, "PasswordView-DifferentAccountButton")->isVisible())
        << "no other account when the login may not restart";
    QTest::keyClicks(child<QLineEdit>(*page, "PasswordView-PasswordTextField"), "x");
    EXPECT_FALSE(error->isVisible());
}

TEST_F(LoginPages, PagesShownDuringATransitionLeaveOnlyTheNewestPage)
{
    auto flow = std::make_shared<RecordingDomainFlow>();
    static const OrvaneDomain base("orvane.com");
    LoginContainerViewController container("Sign in", QSize(330, 500));
    container.show();
    auto makeDomainPage = [&] {
        auto* page = LoginWindowController::makePage(
            std::make_shared<DomainViewModel>(Username::plain("ann"), std::nullopt, true, std::nullopt, flow, base));
        page->load();
        return page;
    };
    container.replaceContent(makeDomainPage());
    // No events are processed between these calls, so each later transition starts before the
    // event loop could finish the one before.
    container.transition(makeDomainPage(), LoginTransitionStyle::slideFromRight);
    container.transition(makeDomainPage(), LoginTransitionStyle::crossFade);
    auto* newest = makeDomainPage();
    container.transition(newest, LoginTransitionStyle::slideFromLeft);
    auto pages = [&] {
        int count = 0;
        // children() lists direct children of any QObject kind, so the cast leaves out those that
        // are not widgets; pages already hidden are not counted.
        for (auto* object : container.containerView().children())
            if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isVisible())
                ++count;
        return count;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            QApplication::processEvents();
            // processEvents can leave deleteLater requests pending when no event loop is running,
            // so they are delivered explicitly.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // One visible page is not enough: the newest must also have come to rest at x 0, the
            // end of its slide.
            return pages() == 1 && newest->x() == 0;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(10)));
    EXPECT_EQ(container.contentViewController(), newest);
}
