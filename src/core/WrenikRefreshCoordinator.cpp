/*
 * Passes refreshes to the instance's single flight; callers must use the same instance, as
 * shared() provides, to join.
 */
#include "core/WrenikRefreshCoordinator.h"

WrenikRefreshCoordinator& WrenikRefreshCoordinator::shared()
{
    static WrenikRefreshCoordinator instance;
    return instance;
}

QCoro::Task<void> WrenikRefreshCoordinator::run(std::function<QCoro::Task<void>()> operation)
{
    return m_inFlight.run(std::move(operation));
}
