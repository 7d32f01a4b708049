#pragma once

#include "core/ApplicationInfo.h"
#include "core/Clock.h"
#include "core/InputProductAdapter.h"
#include "core/WrenikClientContext.h"
#include "service/HttpTransport.h"
#include "service/ServiceContext.h"

#include <QUrl>

#include <memory>
#include <utility>

// A test's own composition root: the service at `endpoint` (a FakeService's "/v1", say), this
// application's identity, the test's transport and clock, and a product only when one is given.
inline ServiceContext testServiceContext(QUrl endpoint, std::shared_ptr<HttpTransport> transport,
                                         std::shared_ptr<Clock> clock,
                                         std::shared_ptr<InputProductAdapter> product = nullptr)
{
    return ServiceContext{
        .endpoint = std::move(endpoint),
        .client = WrenikClientContext::make(ApplicationInfo::main()),
        .product = std::move(product),
        .transport = std::move(transport),
        .clock = std::move(clock),
    };
}
