#include "core/Background.h"

QThreadPool* Background::pool()
{
    static QThreadPool* const instance = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(32);
        p->setExpiryTimeout(30'000);
        return p;
    }();
    return instance;
}
