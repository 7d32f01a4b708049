#include "ui/kit/FieldFrame.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

FieldFrame::FieldFrame(int height, Stroke focused, Stroke unfocused, QWidget* parent)
    : QWidget(parent), m_focusedStroke(focused), m_unfocusedStroke(unfocused)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void FieldFrame::setInput(QLineEdit* input)
{
    m_input = input;
    input->setFrame(false);
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    input->installEventFilter(this);
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (focused != m_focused) {
            m_focused = focused;
            update();
            emit focusChanged(focused);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    const Appearance a = appearanceOf(this);
    if (m_input) {
        const QColor text = Palette::primary(a);
        // The frame draws the field: the input's own base stays clear whatever palette it inherits.
        const QPalette& current = m_input->palette();
        if (current.color(QPalette::Text) != text || current.color(QPalette::Base) != QColor(Qt::transparent)) {
            QPalette inked = m_input->palette();
            inked.setColor(QPalette::Base, Qt::transparent);
            inked.setColor(QPalette::Text, text);
            inked.setColor(QPalette::PlaceholderText, Palette::secondary(a));
            m_input->setPalette(inked);
        }
    }
    QPainter painter(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::fieldFill(a));
    const Stroke& stroke = m_focused ? m_focusedStroke : m_unfocusedStroke;
    QColor color = stroke.accent ? Palette::accent(a) : Palette::primary(a);
    color.setAlphaF(float(stroke.opacity));
    KitPainting::strokeInside(painter, shape, cornerRadius, stroke.width, color);
}
