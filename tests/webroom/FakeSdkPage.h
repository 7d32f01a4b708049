#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

// What a test asks the room page that runs the stand-in SDK.
namespace FakeSdkPage {

// The value of `script` in the page (JSON-like values), waiting up to 10 s for it.
inline QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    bool done = false;
    QVariant result;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000)) << "the page did not answer";
    return result;
}

// The calls the stand-in SDK recorded, each as [name, arguments...].
inline QJsonArray calls(QWebEnginePage* page)
{
    return QJsonDocument::fromJson(evaluate(page, QStringLiteral("JSON.stringify(fakeSdk.calls)")).toString().toUtf8())
        .array();
}

// Every recorded call named `name`.
inline QList<QJsonArray> callsNamed(QWebEnginePage* page, const QString& name)
{
    QList<QJsonArray> found;
    for (const QJsonValue& call : calls(page)) {
        if (call.toArray().at(0).toString() == name) {
            found.append(call.toArray());
        }
    }
    return found;
}

// The first recorded call named `name`, once it has been made (within 10 s); empty when none was.
inline QJsonArray waitForCall(QWebEnginePage* page, const QString& name)
{
    QJsonArray found;
    (void)QTest::qWaitFor(
        [&] {
            const QList<QJsonArray> named = callsNamed(page, name);
            if (!named.isEmpty()) {
                found = named.first();
            }
            return !named.isEmpty();
        },
        10000);
    return found;
}

} // namespace FakeSdkPage
