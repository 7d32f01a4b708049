#include "core/WrenikRefreshCoordinator.h"

WrenikRefreshCoordinator& WrenikRefreshCoordinator::shared()
{
    static WrenikRefreshCoordinator instance;
    return instance;
}

QCoro::Task<void> WrenikRefreshCoordinator::run(std::function<QCoro::Task<void>()> operation)
{
    co_await m_inFlight.run(std::move(operation));
}
