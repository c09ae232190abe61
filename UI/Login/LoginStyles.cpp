/*
 * Gives the login widgets their looks through Qt style sheets and, for the primary button, through
 * colour setters. The label roles share textLabel() and the two link roles share linkButton(), so
 * a role is little more than its sheet. Each call replaces the widget's former sheet, which lets a
 * page switch looks at run time.
 */
#include "UI/Login/LoginStyles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Login/LoginButtonView.h"

namespace {
void textLabel(QLabel& label, const char* style)
{
    // Plain text keeps Qt from reading markup: a name such as "<b>Acme</b>" appears as typed.
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label.setStyleSheet(style);
}

void linkButton(QPushButton& button, const char* style)
{
    // Flat and with a hand cursor, so that a push button reads as a link.
    button.setFlat(true);
    button.setCursor(Qt::PointingHandCursor);
    button.setStyleSheet(style);
}
}  // namespace

void LoginStyles::title(QLabel& label) { textLabel(label, "color: #333333; font-size: 20px; font-weight: 600;"); }
void LoginStyles::subtitle(QLabel& label) { textLabel(label, "color: #333333; font-size: 16px; font-weight: 600;"); }
void LoginStyles::info(QLabel& label) { textLabel(label, "color: #8d8d8d; font-size: 12px;"); }
void LoginStyles::secondaryInfo(QLabel& label) { textLabel(label, "color: #5f5f5f; font-size: 13px;"); }
void LoginStyles::label(QLabel& label) { textLabel(label, "color: #333333; font-size: 13px;"); }
void LoginStyles::error(QLabel& label) { textLabel(label, "color: #e0403a; font-size: 12px;"); }

// Called again whenever an error comes or goes. The two sheets differ just in the border colour;
// the width stays 1px, so the field doesn't shift.
void LoginStyles::textField(QLineEdit& field, bool showsError)
{
    field.setMinimumHeight(34);
    field.setStyleSheet(showsError ? "QLineEdit { border: 1px solid #e0403a; border-radius: 3px; padding: 0 8px;"
                                     " font-size: 14px; color: #333333; background: #ffffff; }"
                                   : "QLineEdit { border: 1px solid #cecece; border-radius: 3px; padding: 0 8px;"
                                     " font-size: 14px; color: #333333; background: #ffffff; }");
}

void LoginStyles::primaryButton(LoginButtonView& button)
{
    // The inner action button paints the background for each state, while the title has a sheet of
    // its own below.
    auto& action = button.actionButton();
    action.setEnabledBackgroundColor(paletteColor("3898ec"));
    action.setHoverBackgroundColor(paletteColor("40a2f0"));
    action.setHighlightBackgroundColor(paletteColor("2189d2"));
    action.setDisabledBackgroundColor(paletteColor("9fcbf3"));
    action.setBorderWidth(0);
    action.setCornerRadius(3);
    // The transparent background lets the button's current state colour show behind the title.
    button.setTitleStyle("color: #ffffff; font-size: 14px; font-weight: 600; background: transparent;");
    button.setMinimumHeight(38);
}

void LoginStyles::secondaryButton(QPushButton& button)
{
    linkButton(button, "QPushButton { border: none; color: #2189d2; font-size: 13px; background: transparent; }");
}

void LoginStyles::tertiaryButton(QPushButton& button)
{
    linkButton(button, "QPushButton { border: none; color: #8d8d8d; font-size: 11px; background: transparent;"
                       " text-decoration: underline; }");
}
