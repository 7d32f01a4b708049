/*
 * Describes a decoding failure by path and problem; each enclosing level can put its own step in
 * front as the error passes outward.
 */
#include "core/InputDecodingError.h"

// description() reads the path and the problem, so both members must be initialized before m_what.
InputDecodingError::InputDecodingError(QString path, QString problem)
    : m_path(std::move(path)), m_problem(std::move(problem)), m_what(description().toStdString())
{
}

InputDecodingError InputDecodingError::within(const QString& step) const
{
    if (m_path.isEmpty()) {
        return InputDecodingError(step, m_problem);
    }
    if (step.isEmpty()) {
        return *this;
    }
    // An index joins without a dot: items before [2].id gives items[2].id, while user before id
    // gives user.id.
    return InputDecodingError(m_path.startsWith(QLatin1Char('[')) ? step + m_path : step + QLatin1Char('.') + m_path,
                              m_problem);
}

QString InputDecodingError::description() const
{
    return m_path.isEmpty() ? m_problem : m_path + QStringLiteral(": ") + m_problem;
}
