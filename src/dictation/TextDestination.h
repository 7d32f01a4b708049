#pragma once

#include "platform/FocusedElementReader.h"

#include <QString>

#include <optional>

// The editable field that had the keyboard focus when a dictation started: its application and
// window, the element, and the selection and selected text at that moment (UTF-16 units).
struct TextDestination
{
    FocusedElementReader::Application application;
    FocusedElementReader::ElementRef element;
    std::optional<FocusedElementReader::Selection> selection;
    std::optional<QString> selectedText;
};

// What tells two moments of a destination apart: the process, the focused element (compared on
// its own), the selection and the selected text.
struct DeliveryIdentity
{
    qint64 process = 0;
    QString element = QStringLiteral("focused");
    std::optional<int> selectionLocation;
    std::optional<int> selectionLength;
    std::optional<QString> selectedText;

    static DeliveryIdentity of(const TextDestination& destination);

    // Texts compare by canonical equivalence (a precomposed é equals e with a combining accent).
    friend bool operator==(const DeliveryIdentity& a, const DeliveryIdentity& b);
};

// Whether two texts are canonically equivalent.
bool canonicallyEqual(const QString& a, const QString& b);
