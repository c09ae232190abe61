/*
 * Gives the login pages a white background, a one-time loading sequence and helpers that create
 * child widgets.
 */
#include "UI/Login/LoginBaseViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoginBaseViewController::LoginBaseViewController(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("LoginBaseViewController { background: #ffffff; }");
    setAutoFillBackground(true);
    QPalette white;
    white.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(white);
}

void LoginBaseViewController::load()
{
    if (m_loaded)
        return;
    // Set before the hooks run, so a repeated or nested load() can't connect the signals twice.
    m_loaded = true;
    setupAccessibility();
    setupTexts();
    didLoad();
    applyTheme();
}

QLabel* LoginBaseViewController::addLabel(QVBoxLayout& layout)
{
    auto* label = new QLabel(this);
    // Names and addresses are shown literally, even when they contain markup.
    label->setTextFormat(Qt::PlainText);
    layout.addWidget(label);
    return label;
}

QPushButton* LoginBaseViewController::addLinkButton(QVBoxLayout& layout)
{
    auto* button = new QPushButton(this);
    layout.addWidget(button, 0, Qt::AlignHCenter);
    return button;
}
