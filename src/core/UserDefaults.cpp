/*
 * Opens the program's settings once their file has been through restrictToOwner(), and reads
 * Booleans back without loose conversions.
 */
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<QSettings> UserDefaults::standard()
{
    auto settings = std::make_shared<QSettings>();
    restrictToOwner(settings->fileName());
    return settings;
}

bool UserDefaults::restrictToOwner(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // A folder that already exists keeps its permissions; only one created here is narrowed to its
    // owner.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder)) {
            return false;
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray native = QFile::encodeName(fileName);
    // O_NOFOLLOW: a link planted in place of the file must not make us change another file's mode.
    const int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    // The mode passed to open() counts only when the file is created, so a file that already
    // existed needs this call. It acts on the opened descriptor and does not look the path up
    // again.
    const bool restricted = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    return restricted;
}

std::optional<bool> UserDefaults::boolean(const QSettings& settings, QStringView key)
{
    const QVariant value = settings.value(key.toString());
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // The text must match exactly: "1" or "True" gives none, whereas QVariant's own toBool() would
    // turn both into true.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true") {
            return true;
        }
        if (text == u"false") {
            return false;
        }
    }
    return std::nullopt;
}
