/*
 * Translates the message when the error is created, so a thrown error keeps its wording.
 */
#include "service/MacAuthError.h"

#include <QCoreApplication>

// The text is moved away first, so m_what is built from message, which is declared and therefore
// initialised before it.
MacAuthError::MacAuthError(QString text) : message(std::move(text)), m_what(message.toStdString()) {}

MacAuthError MacAuthError::alreadyInProgress()
{
    return MacAuthError(QCoreApplication::translate("MacAuthError", "Sign-in is already in progress."));
}

MacAuthError MacAuthError::tooManyAttempts()
{
    return MacAuthError(QCoreApplication::translate("MacAuthError", "Too many attempts. Please try again shortly."));
}

MacAuthError MacAuthError::unableToSignIn()
{
    return MacAuthError(
        QCoreApplication::translate("MacAuthError", "Unable to sign in. Check your details and connection."));
}
