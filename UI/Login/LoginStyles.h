// The login pages' looks by role (title, subtitle, info, label, error, text field, primary, secondary and
// tertiary buttons), in the windows' one light palette.
#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class LoginButtonView;

struct LoginStyles {
    static void title(QLabel& label);
    static void subtitle(QLabel& label);
    static void info(QLabel& label);
    static void secondaryInfo(QLabel& label);
    static void label(QLabel& label);
    static void error(QLabel& label);
    static void textField(QLineEdit& field, bool showsError);
    static void primaryButton(LoginButtonView& button);
    static void secondaryButton(QPushButton& button);
    static void tertiaryButton(QPushButton& button);
};
