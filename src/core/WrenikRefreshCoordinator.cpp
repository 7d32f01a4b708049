#include "core/WrenikRefreshCoordinator.h"

WrenikRefreshCoordinator& WrenikRefreshCoordinator::shared()
{
    static WrenikRefreshCoordinator instance;
    return instance;
}

QCoro::Task<void> WrenikRefreshCoordinator::run(std::function<QCoro::Task<void>()> operation)
{
    auto joining = m_inFlight.run(std::move(operation));
    co_await std::move(joining);
}
