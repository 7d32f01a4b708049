#include "core/ServiceEndpoint.h"
#include "core/ApplicationInfo.h"
#include "core/ServiceEndpointError.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct AcceptedCase
{
    const char* configured;
    const char* baseURL;
};

class ServiceAddressAccepted : public ::testing::TestWithParam<AcceptedCase>
{
};

TEST_P(ServiceAddressAccepted, GivesTheBaseURL)
{
    const auto url = ServiceEndpoint::validated(QString::fromUtf8(GetParam().configured));
    EXPECT_EQ(url.toString(), QString::fromUtf8(GetParam().baseURL));
}

INSTANTIATE_TEST_SUITE_P(Values, ServiceAddressAccepted,
                         ::testing::Values(AcceptedCase{"https://api.example.com/v1", "https://api.example.com/v1"},
                                           AcceptedCase{"https://api.example.com/v1/", "https://api.example.com/v1"},
                                           AcceptedCase{"HTTPS://API.example.com/v1", "https://api.example.com/v1"},
                                           AcceptedCase{"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
                                           AcceptedCase{"http://localhost/v1", "http://localhost/v1"},
                                           AcceptedCase{"http://[::1]:9000/v1", "http://[::1]:9000/v1"}));

class ServiceAddressRefused : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ServiceAddressRefused, BeforeAnyRequest)
{
    EXPECT_THROW(ServiceEndpoint::validated(QString::fromUtf8(GetParam())), ServiceEndpointError);
}

INSTANTIATE_TEST_SUITE_P(Values, ServiceAddressRefused,
                         ::testing::Values("http://api.example.com/v1", "http://10.0.0.1/v1",
                                           "http://127.0.0.1.example.com/v1", "http://localhost.example.com/v1",
                                           "ftp://api.example.com/v1", "ws://127.0.0.1/v1", "/v1", "api.example.com/v1",
                                           "https:///v1", "https://api.example.com/v1?debug=1",
                                           "https://api.example.com/v1#part", "https://api.example.com/v1#",
                                           "not a url at all", ""));

TEST(ServiceAddress, RefusalSaysWhatIsAllowed)
{
    try {
        ServiceEndpoint::validated(QStringLiteral("http://api.example.com/v1"));
        FAIL() << "plain http to a remote host was accepted";
    } catch (const ServiceEndpointError& error) {
        EXPECT_TRUE(error.message.contains(QStringLiteral("https"))) << error.what();
        EXPECT_TRUE(error.message.contains(QStringLiteral("http://api.example.com/v1"))) << error.what();
    }
}

TEST(ServiceAddress, EnvironmentOverridesSettingOverridesBuild)
{
    const ApplicationInfo info({{QStringLiteral("QuibrelServiceBaseURL"), QStringLiteral("https://build.example/v1")}});
    const auto env = QStringLiteral("http://127.0.0.1:1/v1");
    const auto setting = QStringLiteral("https://setting.example/v1");
    EXPECT_EQ(ServiceEndpoint::configuredText(env, setting, info), env);
    EXPECT_EQ(ServiceEndpoint::configuredText(QString(), setting, info), setting);
    EXPECT_EQ(ServiceEndpoint::configuredText(std::nullopt, std::nullopt, info),
              QStringLiteral("https://build.example/v1"));
    EXPECT_EQ(ServiceEndpoint::configuredText(std::nullopt, std::nullopt, ApplicationInfo()), QString());
}

TEST(ServiceAddress, TheBuiltDefaultIsUsable)
{
    const auto configured = ApplicationInfo::main().text(ApplicationInfo::serviceBaseURLKey);
    ASSERT_TRUE(configured.has_value());
    EXPECT_EQ(ServiceEndpoint::validated(*configured).scheme(), QStringLiteral("https"));
}

// The base URL is fixed once per process, so each case runs in a child process of its own.
TEST(ServiceBaseURLDeathTest, EnvironmentOverrideIsUsedAndKept)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv(ServiceEndpoint::environmentVariable, "http://127.0.0.1:4567/v1/");
            const QUrl first = ServiceEndpoint::baseURL();
            qputenv(ServiceEndpoint::environmentVariable, "https://other.example/v1");
            const QUrl second = ServiceEndpoint::baseURL();
            std::fprintf(stderr, "%s|%s", qPrintable(first.toString()), qPrintable(second.toString()));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^http://127.0.0.1:4567/v1\\|http://127.0.0.1:4567/v1$");
}

TEST(ServiceBaseURLDeathTest, RemotePlainHttpIsRefusedOnEveryUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv(ServiceEndpoint::environmentVariable, "http://api.example.com/v1");
            int refusals = 0;
            for (int i = 0; i < 2; ++i) {
                try {
                    ServiceEndpoint::baseURL();
                } catch (const ServiceEndpointError&) {
                    ++refusals;
                }
            }
            std::_Exit(refusals);
        },
        ::testing::ExitedWithCode(2), "");
}

} // namespace
