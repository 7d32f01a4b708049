#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>

// Why a check found nothing to install, as the framework gives it in an UpdateError's details under
// UpdateError::noUpdateReasonKey (a number). Only the first two mean that the running version is
// current; the others are failures to show.
enum class NoUpdateReason : int
{
    unknown = 0,
    // The newest version offered is the running one.
    onLatestVersion = 1,
    // The running version is newer than anything offered.
    onNewerThanLatestVersion = 2,
    // A newer version exists, but not for this system.
    systemTooOld = 3,
};

// A failure of the software-update layer: a domain and a code that tell failures apart, the text
// shown to the user (already localized) and details by name. Thrown by UpdateFramework::start and
// handed to the driver's callbacks.
struct UpdateError : std::exception
{
    // The driver's own refusals.
    static constexpr QStringView driverDomain = u"Quibrel.Updates";
    static constexpr int busyCode = 1;
    // The failures of the update framework (UpdateError::FrameworkCode).
    static constexpr QStringView frameworkDomain = u"Quibrel.UpdateFramework";
    // The details' entry that says why no update was found.
    static constexpr QStringView noUpdateReasonKey = u"noUpdateReason";

    enum FrameworkCode : int
    {
        // The build carries no usable feed address or signing key.
        notConfigured = 1,
        // A check found nothing to install (see NoUpdateReason).
        noUpdate = 2,
        // The feed could not be fetched.
        feedUnreachable = 3,
        // The feed could not be read.
        feedInvalid = 4,
        // The archive could not be downloaded.
        downloadFailed = 5,
        // The archive has the wrong length or no valid signature.
        archiveRejected = 6,
        // The archive could not be unpacked safely.
        unpackFailed = 7,
        // The unpacked update could not be put in place.
        installFailed = 8,
    };

    UpdateError() = default;
    UpdateError(QString errorDomain, int errorCode, QString description, QVariantMap details = {})
        : domain(std::move(errorDomain)), code(errorCode), localizedDescription(std::move(description)),
          userInfo(std::move(details))
    {
    }

    QString domain;
    int code = 0;
    QString localizedDescription;
    QVariantMap userInfo;

    const char* what() const noexcept override { return "software update failure"; }

    // The driver's refusal of a check while the user records or translates: domain "Quibrel.Updates",
    // code 1, "Finish your recording or translation first." in the current locale.
    static UpdateError busy();
    // A failure of the framework with one of its codes and its text in the current locale.
    static UpdateError framework(FrameworkCode code);
    // A check that found nothing to install, for `reason`; the text says why.
    static UpdateError noUpdateFound(NoUpdateReason reason, const QString& newestVersion = {});
};
