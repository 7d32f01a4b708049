/*
 * Turns a plain Return or Enter press into click() through an event filter on the button, which
 * sees the key before the button does and consumes it once it has clicked.
 */
#include "ui/kit/ReturnKeyClick.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

class ReturnKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is ignored. Auto-repeat is left
        // out so that holding the key clicks once.
        if (!isReturn || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) {
            return false;
        }
        // The cast relies on install() being the one place that attaches this filter.
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!button->isEnabled()) {
            return false;
        }
        button->click();
        return true;
    }
};

} // namespace

namespace ReturnKeyClick {

void install(QAbstractButton* button)
{
    // One filter per button, owned by it: the filter goes with the button.
    button->installEventFilter(new ReturnKeyFilter(button));
}

} // namespace ReturnKeyClick
