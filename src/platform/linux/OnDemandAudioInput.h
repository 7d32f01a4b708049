#pragma once

#include <QString>
#include <QStringList>

class AudioInputPlugin;

// The program's audio inputs, from a plugin loaded the first time the program records or asks
// whether there is an input: the plugin brings Qt Multimedia and libpulse with the libraries under
// them, which a program that sits in the tray all day never maps. Once loaded it stays for the
// program's run.
//
// Used on the UI thread.
class OnDemandAudioInput
{
public:
    // The plugin library `fileName`, from the first of `folders` that holds a usable one.
    OnDemandAudioInput(QStringList folders, QString fileName);

    // The plugin, loaded by the first call. None when no usable one could be loaded, which a warning
    // line says the first time; the later calls try no more.
    AudioInputPlugin* plugin();
    // Whether an earlier call loaded it.
    bool isLoaded() const { return m_plugin != nullptr; }

private:
    QStringList m_folders;
    QString m_fileName;
    bool m_tried = false;
    AudioInputPlugin* m_plugin = nullptr;
};
