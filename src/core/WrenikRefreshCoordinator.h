#pragma once

#include "core/SingleFlight.h"

// Runs one session refresh at a time for every client that uses it; a refresh requested while one
// runs joins it and receives its outcome. Confined to the UI thread.
class WrenikRefreshCoordinator
{
public:
    static WrenikRefreshCoordinator& shared();

    QCoro::Task<void> run(std::function<QCoro::Task<void>()> operation);

private:
    SingleFlight<void> m_inFlight;
};
