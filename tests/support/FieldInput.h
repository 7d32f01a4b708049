#pragma once

#include <QLineEdit>
#include <QWidget>

// The one text input of a field (a search field, a labelled text or password field), found as a test
// finds any control on screen.
inline QLineEdit* inputOf(const QWidget& field)
{
    return field.findChild<QLineEdit*>();
}
