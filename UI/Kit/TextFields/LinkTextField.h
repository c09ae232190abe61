// A label in which one part of the text, the link text, acts as a link: under the pointer it is underlined
// with the pointing hand, and a click on it runs the field's action. Nothing else of the text reacts, and a
// disabled field ignores the pointer. One line by default; with word wrap on, the text breaks at the
// field's width and the field's height follows, and a link broken over two lines reacts on its first.
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

class QTextLayout;

// Main queue only.
class LinkTextField : public QWidget {
public:
    explicit LinkTextField(const QString& text = QString(), QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The part of the text that is the link: its first occurrence, letter case counting.
    void setLinkText(const QString& linkText);
    void setColors(const QColor& text, const QColor& link);
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wordWrap; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // Where the link is drawn, in the field's coordinates; none when the link text is not in the text.
    std::optional<QRect> linkRect() const;
    bool isLinkUnderlined() const { return m_underlined; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setUnderlined(bool underlined);
    // The text laid out in lines at the given width (one line, however long, without word wrap), and
    // where its first line starts: at the top with word wrap, centred in the field's height without.
    void layOut(QTextLayout& layout, int width) const;
    int textTop(const QTextLayout& layout) const;

    // Main queue only.
    QString m_text;
    QString m_linkText;
    QColor m_textColor{0x33, 0x33, 0x33};
    QColor m_linkColor{0x21, 0x89, 0xd2};
    std::function<void()> m_action;
    bool m_underlined = false;
    bool m_wordWrap = false;
};
