#include "dictation/ShortcutChoice.h"

QString rawValue(ShortcutChoice choice)
{
    switch (choice) {
    case ShortcutChoice::controlOption:
        return QStringLiteral("controlOption");
    case ShortcutChoice::fn:
        return QStringLiteral("fn");
    case ShortcutChoice::rightOption:
        return QStringLiteral("rightOption");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ShortcutChoice> shortcutChoiceFromRawValue(QStringView raw)
{
    for (ShortcutChoice choice : allShortcutChoices) {
        if (raw == rawValue(choice)) {
            return choice;
        }
    }
    return std::nullopt;
}
