#pragma once

#include <QString>

#include <exception>
#include <string>

// A failed file-system call (of the store, mostly), passed to callers unchanged: which operation on which
// path, and the operating system's error number (ENOENT, EACCES, ENOSPC, ...).
class FileSystemError : public std::exception
{
public:
    FileSystemError(QString operation, QString path, int errorNumber);

    // Builds the error from the current errno.
    static FileSystemError fromErrno(QString operation, QString path);

    const QString& operation() const { return m_operation; }
    const QString& path() const { return m_path; }
    int errorNumber() const { return m_errorNumber; }

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_operation;
    QString m_path;
    int m_errorNumber;
    std::string m_what;
};
