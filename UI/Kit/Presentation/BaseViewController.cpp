#include "UI/Kit/Presentation/BaseViewController.h"

#include <algorithm>

#include "UI/Kit/Presentation/BaseAnimator.h"
#include "UI/Kit/Presentation/ControllableViewController.h"
#include "UI/Kit/Presentation/FadeInPresentationAnimator.h"
#include "UI/TestHarness/LayoutCheck.h"

BaseViewController::BaseViewController(QWidget* parent) : QWidget(parent) {}

BaseViewController::~BaseViewController() = default;

void BaseViewController::present(QWidget* child, bool animated, std::function<void()> completion)
{
    auto animator = std::make_shared<FadeInPresentationAnimator>(animated, BaseAnimator::kDefaultDuration);
    animator->setPresentationCompletion(std::move(completion));
    presentViewController(child, std::move(animator));
}

void BaseViewController::presentViewController(QWidget* child, std::shared_ptr<BaseAnimator> animator)
{
    if (!child || !animator || child == this || isPresenting(child))
        return;
    if (auto* screen = dynamic_cast<BaseViewController*>(child))
        screen->m_animator = animator;
    // The screens underneath are those seen before the child comes; the child itself (maybe already a
    // child widget here) is presented by then and so never counted among their elements.
    QWidget* visible = visibleViewController(*this);
    QWidget* topmost = topmostPresentedViewController(*this);
    m_presentations.push_back(Presentation{child, animator, {}});
    disableUnderneath({visible, topmost}, m_presentations.back().disabled);
    child->setProperty(LayoutCheck::kOverlayProperty, true);  // shown over the screens underneath
    animator->animatePresentation(*child, *this);
}

void BaseViewController::dismissViewController(QWidget* child)
{
    auto found = std::find_if(m_presentations.begin(), m_presentations.end(),
                              [child](const Presentation& presentation) { return presentation.child == child; });
    if (!child || found == m_presentations.end())
        return;
    auto presentation = std::move(*found);
    m_presentations.erase(found);
    QPointer<QWidget> weakChild(child);
    presentation.animator->setOnRemoved([weakChild] {
        if (weakChild)
            weakChild->deleteLater();
    });
    presentation.animator->animateDismissal(*child, *this);
    if (auto* screen = dynamic_cast<BaseViewController*>(child))
        screen->m_animator.reset();
    // What this presentation disabled, and only that: a control that was off before stays off.
    for (auto& element : presentation.disabled)
        if (element)
            element->setEnabled(true);
}

void BaseViewController::disableUnderneath(std::initializer_list<QWidget*> screens, std::vector<QPointer<QWidget>>& disabled)
{
    for (QWidget* screen : screens) {
        auto* controllable = dynamic_cast<ControllableViewController*>(screen);
        if (!controllable)
            continue;
        for (QWidget* element : controllable->controllableElements()) {
            if (!element || !element->isEnabled())
                continue;
            element->setEnabled(false);
            disabled.emplace_back(element);
        }
    }
}

void BaseViewController::addChildViewController(QWidget* child)
{
    if (child)
        m_childViewControllers.emplace_back(child);
}

std::vector<QWidget*> BaseViewController::childViewControllers() const
{
    std::vector<QWidget*> children;
    for (const auto& child : m_childViewControllers)
        if (child)
            children.push_back(child.data());
    return children;
}

std::vector<QWidget*> BaseViewController::presentedViewControllers() const
{
    std::vector<QWidget*> presented;
    for (const auto& presentation : m_presentations)
        if (presentation.child)
            presented.push_back(presentation.child.data());
    return presented;
}

bool BaseViewController::isPresenting(const QWidget* child) const
{
    return child && std::any_of(m_presentations.begin(), m_presentations.end(),
                                [child](const Presentation& presentation) { return presentation.child == child; });
}

QWidget* BaseViewController::visibleViewController(QWidget& controller)
{
    auto* screen = dynamic_cast<BaseViewController*>(&controller);
    if (!screen)
        return &controller;
    auto children = screen->childViewControllers();
    return children.empty() ? &controller : visibleViewController(*children.front());
}

QWidget* BaseViewController::topmostPresentedViewController(QWidget& controller)
{
    auto* screen = dynamic_cast<BaseViewController*>(&controller);
    if (!screen)
        return &controller;
    auto presented = screen->presentedViewControllers();
    return presented.empty() ? &controller : topmostPresentedViewController(*presented.front());
}

QWidget* BaseViewController::parentViewController(QWidget& controller)
{
    auto* parent = controller.parentWidget();
    if (auto* presenter = dynamic_cast<BaseViewController*>(parent); presenter && presenter->isPresenting(&controller))
        return nullptr;
    for (; parent; parent = parent->parentWidget())
        if (auto* screen = dynamic_cast<BaseViewController*>(parent))
            return screen;
    return nullptr;
}

std::vector<QWidget*> BaseViewController::ownElements() const
{
    std::vector<QWidget*> elements;
    for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !isPresenting(child))
            elements.push_back(child);
    return elements;
}
