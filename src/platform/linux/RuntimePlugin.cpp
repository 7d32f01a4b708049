/*
 * Searches folders in order for a plugin file and takes the first whose embedded metadata names
 * the wanted interface. find() stops at that check, so a path it returns may still fail to load;
 * instance() goes on to load the file and keeps the object in a map keyed by path, shared by all
 * callers under one mutex.
 */
#include "platform/linux/RuntimePlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QPluginLoader>

namespace {

QString runtimePluginPath(const QString& folder, const QString& fileName)
{
    return QFileInfo(QDir(folder).filePath(fileName)).absoluteFilePath();
}

// Whether the file `loader` names is a plugin of `iid`, read from the file without loading it: a file
// of another kind loads nothing.
bool isRuntimePluginOf(QPluginLoader& loader, const char* iid)
{
    // A file without plugin metadata gives an empty object, so the comparison is simply false.
    return loader.metaData().value(QStringLiteral("IID")).toString() == QLatin1String(iid);
}

} // namespace

QString RuntimePlugin::find(const QStringList& folders, const QString& fileName, const char* iid)
{
    for (const QString& folder : folders) {
        const QString path = runtimePluginPath(folder, fileName);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QPluginLoader loader(path);
        if (isRuntimePluginOf(loader, iid)) {
            return path;
        }
    }
    return {};
}

QObject* RuntimePlugin::instance(const QStringList& folders, const QString& fileName, const char* iid,
                                 const QLoggingCategory& log, const std::function<void()>& beforeLoading)
{
    static QMutex mutex;
    static QMap<QString, QObject*> loaded;
    // Held while loading too, so two threads cannot load one file twice. The mutex is not
    // recursive: `beforeLoading` must not call instance().
    const QMutexLocker lock(&mutex);
    for (const QString& folder : folders) {
        const QString path = runtimePluginPath(folder, fileName);
        if (const auto found = loaded.constFind(path); found != loaded.constEnd()) {
            return *found;
        }
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // Never unloaded.
        QPluginLoader loader(path);
        if (!isRuntimePluginOf(loader, iid)) {
            qCWarning(log) << "the plugin" << path << "is none:" << loader.errorString();
            continue;
        }
        if (beforeLoading) {
            beforeLoading();
        }
        QObject* const instance = loader.instance();
        // The metadata only declares the interface; qt_metacast() confirms that the object
        // implements it.
        if (!instance || !instance->qt_metacast(iid)) {
            qCWarning(log) << "the plugin" << path << "could not be loaded:"
                           << (instance ? QStringLiteral("it is of another kind") : loader.errorString());
            continue;
        }
        // Only successes are recorded, so a later call tries a failed file again and runs
        // `beforeLoading` again.
        loaded.insert(path, instance);
        return instance;
    }
    qCWarning(log) << "no usable plugin" << fileName << "in" << folders;
    return nullptr;
}
