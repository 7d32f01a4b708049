#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;

// The rounded field background of the text and search fields: fieldFill under a stroke inside the
// outline that changes while the input has the keyboard focus. It also keeps the input's text in
// the primary colour of the appearance and its own background clear.
class FieldFrame : public QWidget
{
    Q_OBJECT
public:
    struct Stroke
    {
        qreal width;
        // Accent (true) or primary (false) at `opacity`.
        bool accent;
        qreal opacity;
    };

    FieldFrame(int height, Stroke focused, Stroke unfocused, QWidget* parent = nullptr);

    // The input whose focus the stroke follows.
    void setInput(QLineEdit* input);

    static constexpr qreal cornerRadius = 9;

signals:
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Stroke m_focusedStroke;
    Stroke m_unfocusedStroke;
    QLineEdit* m_input = nullptr;
    bool m_focused = false;
};
