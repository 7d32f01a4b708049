#pragma once

#include "ui/kit/KitLabel.h"

#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>

class NaturalWritingDirection;

// One transcript text, laid out in the writing direction of its own dominant language
// (NaturalWritingDirection): a Hebrew or Arabic line is flush right and reads right to left, a Latin
// line beside it flush left. Plain text, never markup; wrapped to the width and never cut short;
// selectable with the mouse and copied with the usual shortcut. Lines are 6 pixels apart.
// The widget keeps its value, size and weight and lays the text out again only when one of them
// (or the width) changes.
class NaturalTranscriptText : public QWidget
{
    Q_OBJECT
public:
    // `directions` tells each text's writing direction; it outlives the text.
    explicit NaturalTranscriptText(NaturalWritingDirection& directions, QWidget* parent = nullptr);

    // The three values the text is compared by: equal when all three are (a size that is no number
    // never is).
    struct Value
    {
        QString text;
        double size = 0;
        bool bold = false;

        friend bool operator==(const Value&, const Value&) = default;
    };

    // Shows `value`; nothing happens for the value already shown. True when something changed.
    bool setValue(const Value& value);

    void setInk(KitLabel::Ink ink);

    // The height `value` needs at `width` in the shared writing directions, kept per (text, size,
    // weight, width) so that a row's height is measured once however often a list asks.
    static int heightFor(const Value& value, int width);

    static constexpr qreal lineSpacing = 6;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The selected text; empty without a selection.
    QString selectedText() const;
    void selectAll();
    // The text laid out at the current width.
    QTextLayout& layout() const;
    // The position in the text under `point`.
    int positionAt(const QPointF& point) const;

    NaturalWritingDirection* m_directions;
    Value m_value;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    KitLabel::Ink m_ink = KitLabel::Ink::primary;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    int m_anchor = -1;
    int m_cursor = -1;
};
