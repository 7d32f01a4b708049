#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The signed-in user's running totals of dictation: words, dictations that counted a word, and the
// time saved against typing. Stored per user as a small JSON object whose members keep their own
// spelling ("words", "sessions", "secondsSaved").
struct InputProductivity
{
    qint64 words = 0;
    qint64 sessions = 0;
    double secondsSaved = 0.0;

    // Counts the words of a delivered text and, when there are any and the duration is a finite
    // number of at least zero, adds them, one dictation and the time saved at 40 words a minute less
    // the dictation's duration (never below zero). Gives the words counted either way.
    int record(const QString& text, double durationSeconds);

    // The words of a text as a word tokenizer sees them, counting only tokens with a letter, mark or
    // digit: punctuation and symbols alone are no words.
    static int countWords(const QString& text);

    QByteArray encode() const;
    // Nothing unless the text is a JSON object with all three members of the right types; further
    // members are ignored.
    static std::optional<InputProductivity> decode(const QByteArray& data);

    friend bool operator==(const InputProductivity&, const InputProductivity&) = default;
};
