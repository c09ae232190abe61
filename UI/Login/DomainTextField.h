// The domain field: holds what the user typed and paints the completion (the grey rest of the address)
// right after it, the caret staying at the end of the typed text.
#pragma once

#include <QLineEdit>

class DomainTextField : public QLineEdit {
public:
    explicit DomainTextField(QWidget* parent = nullptr) : QLineEdit(parent) {}
    void setCompletion(const QString& completion);
    const QString& completion() const { return m_completion; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_completion;
};
