#include "UI/Gallery/GalleryWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Components/UIKit/StatusBar/StatusBarItemImages.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/StatusBar/OVStatusBarItem.h"

namespace {

// The tray images of every state and mark on a panel of the given colour.
QWidget* statusImagesPanel(const QColor& panel, const std::string& identifier)
{
    auto* box = new QWidget;
    AccessibilityIdentifier::set(*box, identifier);
    QPalette palette;
    palette.setColor(QPalette::Window, panel);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    auto* grid = new QGridLayout(box);
    int column = 0;
    for (int state = 0; state <= 4; ++state) {
        int row = 0;
        for (bool poor : {false, true}) {
            for (bool update : {false, true}) {
                auto name = StatusBarItemImages::imageName(state, poor, update);
                auto* label = new QLabel;
                label->setPixmap(OVStatusBarItem::imageNamed(*name).pixmap(22, 22));
                label->setToolTip(QString::fromStdString(*name));
                grid->addWidget(label, row++, column);
            }
        }
        ++column;
    }
    return box;
}

}  // namespace

GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setWindowTitle(kAccessibilityIdentifier);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusImagesPanel(QColor(0xf1, 0xf1, 0xf1), "Gallery-StatusImagesLight"));
    layout->addWidget(statusImagesPanel(QColor(0x26, 0x32, 0x38), "Gallery-StatusImagesDark"));
}
