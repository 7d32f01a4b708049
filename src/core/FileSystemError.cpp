/*
 * Describes a failed call and builds its message once, so what() can return a pointer into the
 * error itself.
 */
#include "core/FileSystemError.h"

#include <QtGlobal>

#include <cerrno>

FileSystemError::FileSystemError(QString operation, QString path, int errorNumber)
    : m_operation(std::move(operation)), m_path(std::move(path)), m_errorNumber(errorNumber)
{
    m_what = QStringLiteral("%1 %2: %3").arg(m_operation, m_path, qt_error_string(m_errorNumber)).toStdString();
}

// Must directly follow the failing call, since another call in between may change errno.
FileSystemError FileSystemError::fromErrno(QString operation, QString path)
{
    return FileSystemError(std::move(operation), std::move(path), errno);
}
