#pragma once

#include <QString>

#include <exception>
#include <string>

// A sign-in, code or password-reset request the service did not accept, thrown as an exception. The
// message is already in the user's language; it never holds anything the user typed.
class MacAuthError : public std::exception
{
public:
    explicit MacAuthError(QString text);

    static MacAuthError alreadyInProgress();
    static MacAuthError tooManyAttempts();
    static MacAuthError unableToSignIn();

    QString message;

    const QString& localizedDescription() const { return message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};
