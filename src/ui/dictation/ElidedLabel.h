#pragma once

#include <QFont>
#include <QWidget>

// One line of plain text (never markup) in the floating bar's foreground, cut with an ellipsis at
// the right when it is wider than the label, which is never wider than `maximumWidth`.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    ElidedLabel(qreal pixels, QFont::Weight weight, int maximumWidth, QWidget* parent = nullptr);

    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text as drawn at the current width.
    QString shownText() const;

    QString m_text;
};
