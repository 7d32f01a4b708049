#include "updates/AppUpdates.h"

AppUpdates::AppUpdates(QObject* parent) : QObject(parent) {}

AppUpdates::~AppUpdates() = default;

void AppUpdates::start()
{
    m_started = true;
}
