/*
 * Fills the main container with a white page at least as large as the content size. Given a view
 * model it builds the tab bar screen on top; without one the root counts as its own content.
 */
#include "UI/Main/MainTabBarRoot.h"

#include <QPalette>
#include <QVBoxLayout>

#include "Components/UIKit/Main/MainFlowController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/MainTabBarViewWireframe.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"

MainTabBarRoot::MainTabBarRoot(QWidget* parent, std::shared_ptr<MainTabBarViewModel> viewModel) : QWidget(parent), m_content(this)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setMinimumSize(MainFlowController::kContentWidth, MainFlowController::kContentHeight);
    // One light look in every desktop appearance.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);
    if (!viewModel)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // release() gives up the smart pointer's ownership; addWidget() keeps the screen a child of
    // this root, which deletes it.
    m_content = MainTabBarViewWireframe().instantiator().instantiate<MainTabBarViewController>(std::move(viewModel), this).release();
    layout->addWidget(m_content);
}
