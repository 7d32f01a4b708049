#pragma once

#include <QString>

#include <exception>
#include <string>

// The reading coder's error: which key (as a dotted path of wire keys) was missing or of the wrong
// JSON type, or why the text was no JSON at all. A record that fails to read yields no partial value.
class InputDecodingError : public std::exception
{
public:
    InputDecodingError(QString path, QString problem);

    const QString& path() const { return m_path; }
    const QString& problem() const { return m_problem; }
    // "<path>: <problem>", or just the problem at the top level.
    QString description() const;

    // The same error seen from one level up: `step` (a key, or "[index]" of a list) put before the path.
    // Readers pass no path down and add it only here, on the way out, so that reading a record
    // builds no path texts unless it fails.
    InputDecodingError within(const QString& step) const;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_path;
    QString m_problem;
    std::string m_what;
};
