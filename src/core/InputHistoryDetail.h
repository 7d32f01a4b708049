#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class InputJsonReader;

// One entry of the input history in full (read only). `text` is the finished output the user
// copies; the rest is held but not shown.
struct InputHistoryDetail
{
    QUuid id;
    std::optional<QString> inputText;
    QString transcript;
    QString text;
    QString customPrompt;

    static InputHistoryDetail decode(const InputJsonReader& reader);
};
