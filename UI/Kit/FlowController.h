// The common base of the flows: the screen a flow drives (held weakly: the widgets own it) and the
// container its screens live in, closing that container, and whether the flow's screen is what the user
// sees there. The parent flow sets both before any other operation of the flow runs.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Components/UIKit/Main/FlowControllerProtocol.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Presentation/QtRootUIContainer.h"

// Main queue only. Root: the class of the screen the flow drives (a QWidget).
template <typename Root>
class FlowController : public FlowControllerProtocol {
public:
    FlowController() = default;
    ~FlowController() override = default;

    // The screen this flow drives; reads null once the screen is gone.
    Root* rootViewController() const { return m_rootViewController.data(); }
    void setRootViewController(Root* root) { m_rootViewController = root; }
    // The container; it must outlive the flow (the main flow controller owns it, and every flow).
    QtRootUIContainer* rootUIContainer() const { return m_rootUIContainer; }
    void setRootUIContainer(QtRootUIContainer* container) { m_rootUIContainer = container; }

    // Closes the container; nothing before the parent has set it.
    void close() override
    {
        if (m_rootUIContainer)
            m_rootUIContainer->close();
    }

    // Whether the screen the user sees in the container (its content's top-most presented screen) is
    // this flow's screen or the outermost screen that embeds it. Without a screen: whether the container
    // shows nothing.
    bool isRootViewControllerOnTop() const
    {
        QWidget* content = m_rootUIContainer ? m_rootUIContainer->contentViewController() : nullptr;
        QWidget* top = content ? BaseViewController::topmostPresentedViewController(*content) : nullptr;
        QWidget* outermost = m_rootViewController.data();
        if (!outermost)
            return top == nullptr;
        while (QWidget* parent = BaseViewController::parentViewController(*outermost))
            outermost = parent;
        return top && top == outermost;
    }

private:
    // Main queue only.
    QPointer<Root> m_rootViewController;
    QtRootUIContainer* m_rootUIContainer = nullptr;
};
