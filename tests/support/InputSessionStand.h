#pragma once

#include "support/FakeClipboard.h"
#include "support/FakeKeychain.h"
#include "support/FakeService.h"
#include "support/TestServiceContext.h"
#include "support/VirtualClock.h"

#include "service/HttpTransport.h"
#include "service/InputAuthentication.h"
#include "store/InputCredentialStore.h"

#include <QUuid>

#include <memory>
#include <utility>

// One user's input pipeline for a fixture to derive from: the service on FakeService, the session in
// an in-memory keyring and the test's own clipboard, all on the clock the fixture hands over. Header-only:
// it builds the service and store layers, which the support library does not link.
class InputSessionStand
{
public:
    explicit InputSessionStand(std::shared_ptr<VirtualClock> clock) : clock(std::move(clock)) {}

    ServiceContext context() const { return testServiceContext(service.url(QStringLiteral("/v1")), transport, clock); }

    // First, since the store and the authentication below are built on it.
    std::shared_ptr<VirtualClock> clock;
    FakeService service;
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<InputCredentialStore> store = std::make_shared<InputCredentialStore>(keychain, clock);
    std::shared_ptr<InputAuthentication> authentication = std::make_shared<InputAuthentication>(context(), store);
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    const QUuid user = QUuid::createUuid();
};
