#include "support/BeforeApplication.h"

#include <utility>
#include <vector>

namespace {

// A function-local static: registrations run from other files' static initialisers, in any order.
std::vector<std::function<void()>>& registered()
{
    static std::vector<std::function<void()>> work;
    return work;
}

} // namespace

BeforeApplication::BeforeApplication(std::function<void()> work)
{
    registered().push_back(std::move(work));
}

void BeforeApplication::runAll()
{
    for (const std::function<void()>& work : std::exchange(registered(), {})) {
        work();
    }
}
