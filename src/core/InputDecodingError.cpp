#include "core/InputDecodingError.h"

InputDecodingError::InputDecodingError(QString path, QString problem)
    : m_path(std::move(path)), m_problem(std::move(problem)), m_what(description().toStdString())
{
}

QString InputDecodingError::description() const
{
    return m_path.isEmpty() ? m_problem : m_path + QStringLiteral(": ") + m_problem;
}
