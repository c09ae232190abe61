#include "UI/Main/MainTabBarRoot.h"

#include <QPalette>

#include "Components/UIKit/Main/MainFlowController.h"
#include "UI/Kit/AccessibilityIdentifier.h"

MainTabBarRoot::MainTabBarRoot(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setMinimumSize(MainFlowController::kContentWidth, MainFlowController::kContentHeight);
    // One light look in every desktop appearance.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);
}
