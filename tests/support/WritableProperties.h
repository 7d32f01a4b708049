#pragma once

#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>

#include <gtest/gtest.h>

// The properties a model's own class lets views write, in declaration order; every property of the
// class, written or not, must tell its changes or never change.
inline QStringList writableProperties(const QMetaObject& meta)
{
    QStringList writable;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.isWritable()) {
            writable << QString::fromLatin1(property.name());
        }
        EXPECT_TRUE(property.hasNotifySignal() || property.isConstant()) << property.name();
    }
    return writable;
}
