#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <optional>

// The text-fields program of the test suite, run as another application on the test session's
// display (xcb, accessibility always on). See fixture/TextFieldsMain.cpp for its fields.
class TextFieldFixture
{
public:
    TextFieldFixture();
    ~TextFieldFixture();
    TextFieldFixture(const TextFieldFixture&) = delete;
    TextFieldFixture& operator=(const TextFieldFixture&) = delete;

    // Starts the program and waits until its window is shown; false without a display.
    bool start();
    qint64 pid() const { return m_pid; }
    quint64 window() const { return m_window; }

    // Activates the window and focuses the field ("plain", "password", "readonly", "ignoring", "second").
    bool focus(const QString& field);
    // Sets a field's text and selection (length 0: the caret at `start`); in UTF-16 units.
    bool set(const QString& field, const QString& text, int start, int length = 0);
    std::optional<QString> value(const QString& field);
    // Copies a text and a PNG image, as a user copying in this program.
    bool copy(const QString& text, const QByteArray& png);
    // Every format on the clipboard with its bytes, as this program reads them.
    std::optional<QList<QPair<QString, QByteArray>>> clipboard();

private:
    // Sends one command and waits for its answer while this process keeps serving its events
    // (the program may be reading a clipboard this process owns).
    std::optional<QByteArray> request(const QByteArray& line);

    QProcess m_process;
    QByteArray m_output;
    qint64 m_pid = 0;
    quint64 m_window = 0;
};
