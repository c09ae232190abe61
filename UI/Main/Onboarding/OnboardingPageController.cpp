/*
 * Shows the model's pages one at a time in a stack and keeps the buttons, links and dots in step
 * with the model. A click goes to the model first, then refreshControls() reads the new state
 * back. New pages need two calls in order: setViewControllers() to hand them over, then reload()
 * to put them in the stack.
 */
#include "UI/Main/Onboarding/OnboardingPageController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Components/UIKit/Onboarding/OnboardingFlowController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/PageControl.h"
#include "UI/Main/Onboarding/OnboardingPageViewController.h"

OnboardingPageController::OnboardingPageController(std::shared_ptr<OnboardingPagesModel> model, QWidget* parent)
    : QWidget(parent),
      m_model(std::move(model)),
      m_pageContentView(new QStackedWidget(this)),
      m_pageControl(new PageControl(this)),
      m_next(new QPushButton(this)),
      m_back(new QPushButton(this)),
      m_learnMore(new QPushButton(QString::fromStdString(OnboardingPagesModel::learnMoreTitle()), this)),
      m_checkbox(new QCheckBox(QString::fromStdString(OnboardingPagesModel::dontShowThisAgainTitle()), this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    AccessibilityIdentifier::set(*m_next, "OnboardingPage-NextButton");
    AccessibilityIdentifier::set(*m_back, "OnboardingPage-BackButton");
    AccessibilityIdentifier::set(*m_learnMore, "OnboardingPage-LearnMoreButton");
    AccessibilityIdentifier::set(*m_checkbox, "OnboardingPage-DontShowThisAgainCheckbox");
    AccessibilityIdentifier::set(*m_pageControl, "OnboardingPage-PageControl");
    m_learnMore->setStyleSheet("QPushButton { border: none; color: #0a6ed1; text-decoration: underline; }");
    m_next->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 20);
    layout->addWidget(m_pageContentView, 1);
    layout->addWidget(m_learnMore, 0, Qt::AlignHCenter);
    layout->addWidget(m_checkbox, 0, Qt::AlignHCenter);
    layout->addWidget(m_pageControl, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);

    // The box is read at the moment of the click and its state goes along with the step. Nothing
    // here listens to the model, so the refresh has to follow the call or the old page would stay
    // up.
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_model->next(m_checkbox->isChecked());
        refreshControls();
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_model->back();
        refreshControls();
    });
    connect(m_checkbox, &QCheckBox::toggled, this, [this](bool on) { m_model->checkboxToggled(on); });
    connect(m_learnMore, &QPushButton::clicked, this, [this] { m_model->learnMore(); });
    // No page widgets exist yet, so this first call sets just the dots, titles and visibility, and
    // only if the model has pages.
    refreshControls();
}

// The old pages are deleted, so the new list must not contain one of them again, nor a null. The
// new pages are merely stored here and enter the stack in reload().
void OnboardingPageController::setViewControllers(std::vector<OnboardingPageViewController*> pages)
{
    for (auto* page : m_viewControllers) {
        m_pageContentView->removeWidget(page);
        // Deletion waits for the event loop, so a page with a call still running is not destroyed
        // under it.
        page->deleteLater();
    }
    m_viewControllers = std::move(pages);
}

void OnboardingPageController::reload()
{
    // Pages already in the stack are skipped, which lets reload() run repeatedly without adding
    // one twice. addWidget() makes the stack their parent.
    for (auto* page : m_viewControllers)
        if (m_pageContentView->indexOf(page) < 0)
            m_pageContentView->addWidget(page);
    m_pageControl->setNumberOfPages(static_cast<int>(m_viewControllers.size()));
    refreshControls();
}

OnboardingPageViewController* OnboardingPageController::currentViewController() const
{
    // The cast holds because reload() is the one place that fills the stack, and it adds nothing
    // but these pages. An empty stack gives null.
    return static_cast<OnboardingPageViewController*>(m_pageContentView->currentWidget());
}

void OnboardingPageController::refreshControls()
{
    const auto& pages = m_model->pages();
    // With no pages there is no current page to describe, so the controls keep their last state.
    if (pages.empty())
        return;
    const int current = m_model->currentPage();
    // The model's pages and the widgets are separate lists that can differ in length, so the index
    // is checked against the widgets. With 3 widgets, 0 to 2 switch the stack, while 3 or -1
    // leaves the shown page and still updates the controls.
    if (current >= 0 && current < static_cast<int>(m_viewControllers.size()))
        m_pageContentView->setCurrentWidget(m_viewControllers[static_cast<std::size_t>(current)]);
    m_pageControl->setCurrentPage(current);
    auto controls = m_model->controls();
    m_next->setText(QString::fromStdString(controls.nextTitle));
    m_back->setText(QString::fromStdString(controls.backTitle));
    m_back->setVisible(controls.backVisible);
    m_learnMore->setVisible(controls.learnMoreVisible);
    m_checkbox->setVisible(controls.checkboxVisible);
}
