#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A "result-generated" message of one final sentence as the service publishes it: the transcription's
// text and one German translation between `begin` and `end` milliseconds.
inline QJsonObject finalSentenceResult(qint64 sentence, qint64 begin, qint64 end, const QString& original,
                                       const QString& translated)
{
    const QJsonObject translation{
        {QStringLiteral("text"), translated},      {QStringLiteral("lang"), QStringLiteral("de")},
        {QStringLiteral("sentence_id"), sentence}, {QStringLiteral("begin_time"), begin},
        {QStringLiteral("end_time"), end},         {QStringLiteral("sentence_end"), true}};
    return QJsonObject{
        {QStringLiteral("header"), QJsonObject{{QStringLiteral("event"), QStringLiteral("result-generated")}}},
        {QStringLiteral("payload"),
         QJsonObject{{QStringLiteral("output"),
                      QJsonObject{{QStringLiteral("transcription"), QJsonObject{{QStringLiteral("text"), original}}},
                                  {QStringLiteral("translations"), QJsonArray{translation}}}}}},
    };
}

// The message as the text a messaging channel carries.
inline QString compactText(const QJsonObject& message)
{
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}
