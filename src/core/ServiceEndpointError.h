#pragma once

#include <QString>

#include <exception>
#include <string>

// The configured service address is unusable: not a URL, or a scheme or host the program refuses.
class ServiceEndpointError : public std::exception
{
public:
    explicit ServiceEndpointError(QString errorMessage) : message(std::move(errorMessage)) {}

    QString message;

    const char* what() const noexcept override
    {
        try {
            m_what = message.toStdString();
            return m_what.c_str();
        } catch (...) {
            return "invalid service address";
        }
    }

private:
    mutable std::string m_what;
};
