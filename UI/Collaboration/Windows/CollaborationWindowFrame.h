// The frame the co-editing windows share: a window of its own that is deleted when closed, named for the
// accessibility tree, titled with the company's name, on a white background with dark grey text, of a
// fixed width.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

inline void setUpCollaborationWindow(QWidget& window, const char* identifier, int width)
{
    window.setAttribute(Qt::WA_DeleteOnClose);
    AccessibilityIdentifier::set(window, identifier);
    window.setWindowTitle(QString::fromStdString(GenericStrings::companyName()));
    window.setAutoFillBackground(true);
    QPalette light = window.palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, QColor(0x4a, 0x4a, 0x4a));
    window.setPalette(light);
    window.setFixedWidth(width);
}
