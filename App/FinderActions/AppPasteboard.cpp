#include "App/FinderActions/AppPasteboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include "Platform/Dispatch/DispatchQueue.h"

AppPasteboard::AppPasteboard() : m_commandQueue(DispatchQueue::createSerial("com.orvane.app.pasteboard")) {}

void AppPasteboard::setString(const std::string& text)
{
    // Only a toolkit application with a display has a clipboard of its own (not a plain core application).
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        DispatchQueue::main()->async([text] {
            if (auto* clipboard = QGuiApplication::clipboard())
                clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
        });
        return;
    }
    m_commandQueue->async([text] { CommandPasteboard().setString(text); });
}
