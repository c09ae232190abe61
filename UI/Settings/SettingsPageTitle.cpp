/*
 * Applies the theme's header style to a title and attaches a child object that repeats this when
 * the title's width changes.
 */
#include "UI/Settings/SettingsPageTitle.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeStyles.h"

namespace {

// Asks for the current theme at each call, so a later restyle uses the theme in force then.
void style(QLabel& title) { ThemeStyles::apply(ThemeProvider::shared()->currentTheme().headerTitleStyle(), title); }

// Child of the title: styles it again after each change of its width.
class TitleFitter final : public QObject {
public:
    explicit TitleFitter(QLabel& title) : QObject(&title), m_title(title) { title.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_title && event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            // Height changes are ignored: a new font can itself change the height, and restyling
            // on that could feed itself.
            if (resize->size().width() != resize->oldSize().width())
                style(m_title);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel& m_title;  // the parent
};

}  // namespace

void SettingsPageTitle::apply(QLabel& title)
{
    style(title);
    if (!title.findChild<TitleFitter*>(QString(), Qt::FindDirectChildrenOnly))
        new TitleFitter(title);
}
