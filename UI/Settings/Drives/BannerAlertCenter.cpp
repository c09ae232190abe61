/*
 * Styles and fills one label for each alert and lets a single-shot timer hide it again.
 */
#include "UI/Settings/Drives/BannerAlertCenter.h"

#include <QLabel>
#include <QTimer>

BannerAlertCenter::BannerAlertCenter(QLabel* banner) { attach(banner); }

void BannerAlertCenter::attach(QLabel* banner)
{
    m_banner = banner;
    if (!m_banner)
        return;
    m_banner->setWordWrap(true);
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setContentsMargins(10, 6, 10, 6);
    m_banner->hide();
    // The timer is a child of the label and goes with it; after a second attach() the old label
    // keeps its own timer, which still hides it.
    m_timer = new QTimer(m_banner);
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_banner, [banner = m_banner] {
        if (banner)
            banner->hide();
    });
}

void BannerAlertCenter::show(const Alert& alert)
{
    if (!m_banner || !m_timer)
        return;
    const char* background = alert.kind == Alert::Kind::error ? "#fbe3e3" : alert.kind == Alert::Kind::warning ? "#fdf1d8" : "#e3f0fb";
    const char* text = alert.kind == Alert::Kind::error ? "#a11b1b" : alert.kind == Alert::Kind::warning ? "#7a5200" : "#1b4f7a";
    m_banner->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; }").arg(background, text));
    m_banner->setText(QString::fromStdString(alert.message));
    m_banner->show();
    // Starting a running timer restarts it, so a new alert replaces the old one and gets its full
    // timeout.
    m_timer->start(static_cast<int>(alert.timeout.count()));
}
