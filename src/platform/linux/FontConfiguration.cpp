#include "platform/linux/FontConfiguration.h"

#include <QThreadPool>

#include <fontconfig/fontconfig.h>

void FontConfiguration::preload()
{
    // FcInit loads the process's one configuration, the same that Qt's font database asks for; when
    // Qt asks while it is still loading, fontconfig lets the first one made win.
    QThreadPool::globalInstance()->start([] { FcInit(); });
}
