#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

// The control of type T named `name` (its objectName) inside `parent`, found the way a test finds
// what a user sees on screen; null when there is none.
template <typename T = QWidget>
T* find(const QObject* parent, const QString& name)
{
    return parent != nullptr ? parent->findChild<T*>(name) : nullptr;
}
