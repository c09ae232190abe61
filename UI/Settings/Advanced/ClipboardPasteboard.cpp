/*
 * Swaps the desktop clipboard's contents for plain text; without a clipboard it does nothing.
 */
#include "UI/Settings/Advanced/ClipboardPasteboard.h"

#include <QApplication>
#include <QClipboard>

void ClipboardPasteboard::setString(const std::string& text)
{
    if (auto* clipboard = QApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(QString::fromStdString(text));
    }
}
