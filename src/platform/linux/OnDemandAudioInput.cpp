/*
 * Makes one attempt to load the plugin and keeps its outcome, so everyone who shares this object
 * gets the same pointer or the same null.
 */
#include "platform/linux/OnDemandAudioInput.h"

#include "platform/AudioInputPlugin.h"
#include "platform/linux/RuntimePlugin.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcAudioInput, "app.quibrel.platform.audioinput")

} // namespace

OnDemandAudioInput::OnDemandAudioInput(QStringList folders, QString fileName)
    : m_folders(std::move(folders)), m_fileName(std::move(fileName))
{
}

AudioInputPlugin* OnDemandAudioInput::plugin()
{
    if (!m_tried) {
        // Set before the attempt, so a failed load counts too: the second call returns null
        // without another search.
        m_tried = true;
        QElapsedTimer loading;
        loading.start();
        m_plugin = qobject_cast<AudioInputPlugin*>(
            RuntimePlugin::instance(m_folders, m_fileName, AudioInputPlugin_iid, lcAudioInput()));
        // Without it, RuntimePlugin has said why.
        if (m_plugin) {
            qCDebug(lcAudioInput) << "audio input plugin loaded in" << loading.elapsed() << "ms";
        }
    }
    return m_plugin;
}
