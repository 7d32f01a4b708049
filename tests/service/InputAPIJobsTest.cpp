/*
 * Drives job creation, lookup, cancellation and delivery receipts through InputAPI and checks them
 * against the requests that FakeService recorded. A test scripts replies by method and path,
 * awaits the call, then counts or compares what arrived. A lookup with no scripted reply is
 * answered with 404, and several tests build on that to let an upload's own failure come back. The
 * client request id in the shared job links the upload, its idempotency key and the lookup path,
 * so it has to stay the same within a test. Cancellations that poll run on the virtual clock and
 * cost no real waiting.
 */
#include "core/CreateInputJob.h"
#include "core/FileSystemError.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/URLError.h"
#include "service/InputAPIFixture.h"
#include "support/VirtualTimeRunner.h"

#include <QFile>

#include <cstring>

#include <gtest/gtest.h>

using Reply = FakeService::Reply;
using namespace std::chrono_literals;

namespace {

const QString uploadPath = QStringLiteral("/v1/input");

// GoogleTest builds a new fixture object for each test, so a test may change the job freely,
// provided it does so before deriving an expected body or reply from it.
class InputAPIJobs : public InputAPIFixture
{
protected:
    void SetUp() override
    {
        InputAPIFixture::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check signIn
        // would go on to use a store that was never created.
        if (IsSkipped()) {
            return;
        }
        // The stored access token is fresh for an hour of virtual time, so no refresh request
        // mixes into the totals that tests compare with requestCount.
        signIn();
        job.clientRequestId = QUuid::createUuid();
        job.input = CreateInputJob::Source::audio();
        job.inputLanguageHints = {QStringLiteral("en")};
    }

    // Writes a file of the given size under a name of its own and returns its path. The bytes step
    // by 7 from 3 modulo 256 (3, 10, 17, and after 255 at index 36 comes 6). As 7 is odd, all 256
    // values occur before the pattern repeats, so a lost or shifted block shows up in a body
    // comparison.
    QString recordingOf(qsizetype size)
    {
        const QString path = dataHome.filePath(QStringLiteral("capture-") + upper(QUuid::createUuid()) + ".m4a");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            bytes[i] = char(i * 7 + 3);
        }
        // The data may still sit in QFile's buffer here; the destructor flushes and closes the
        // file on return, before a caller reads the path.
        file.write(bytes);
        return path;
    }

    // Built from the job's current client request id at each call. Paths are compared exactly, so
    // the upper-case spelling of the id is part of what the tests check.
    QString lookupPath() const
    {
        return QStringLiteral("/v1/input-jobs/by-client-request/") + upper(job.clientRequestId);
    }
    qsizetype count(const QByteArray& method, const QString& path) const
    {
        // Held in a local so that begin and end belong to the same list.
        const auto all = service.requests();
        return std::count_if(all.begin(), all.end(),
                             [&](const FakeService::Request& r) { return r.method == method && r.path == path; });
    }

    CreateInputJob job;
    const QUuid jobId = QUuid::createUuid();
};

// Runs the task to its end and returns the InputFailure it threw, or nullopt if it finished; the
// result is dropped. An exception of another type passes through, so a test expecting one needs
// its own try block.
template <typename T>
std::optional<InputFailure> failureOf(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const InputFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

TEST_F(InputAPIJobs, UploadsTheRecordingAsTheExactMultipartBody)
{
    service.on("POST", uploadPath, envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("queued"))));
    const QString recording = recordingOf(3000);

    // The temporary InputAPI lives until the end of the full expression, which covers the whole
    // wait. Storing the task and awaiting it in a later statement would let the task outlive its
    // API object.
    const InputJob created = awaitTask(api().createJob(job, recording));
    EXPECT_EQ(created.id, jobId);
    EXPECT_EQ(created.status, u"queued");

    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request sent = service.requests()[0];
    const QByteArray contentType = sent.header("Content-Type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=")) << contentType.toStdString();
    const QByteArray boundary = contentType.mid(int(std::strlen("multipart/form-data; boundary=")));
    // 7 characters of "Wrenik-" plus the 36 of a hyphenated UUID.
    EXPECT_EQ(boundary.size(), 43);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Wrenik-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(QString::fromLatin1(boundary))
            .hasMatch());

    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The boundary differs per upload, so it is taken from the header that was sent; everything
    // else is fixed. The part is named capture.m4a although the file on disk has a longer, unique
    // name.
    const QByteArray expected = "--" + boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"request\"\r\n"
                                "Content-Type: application/json\r\n"
                                "\r\n" +
                                InputCoding::makeEncoder().encode(job) + "\r\n--" + boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"audio\"; filename=\"capture.m4a\"\r\n"
                                "Content-Type: audio/mp4\r\n"
                                "\r\n" +
                                file.readAll() + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(sent.body, expected);
    EXPECT_EQ(sent.header("Idempotency-Key"), upper(job.clientRequestId).toLatin1());
    // The stage is logged exactly once and under the client request id, since the service's job id
    // is not known while the body is being built.
    EXPECT_EQ(stageRequests(QStringLiteral("prepare_body")), QStringList{upper(job.clientRequestId)});
}

TEST_F(InputAPIJobs, ATextJobIsPostedAsPlainJson)
{
    job.input = CreateInputJob::Source::fromText(QStringLiteral("hello there"));
    service.on("POST", uploadPath, envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("succeeded"))));

    awaitTask(api().createJob(job, std::nullopt));
    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request sent = service.requests()[0];
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.body, InputCoding::makeEncoder().encode(job));
    // The boundary prefix would appear in the body if the job had been wrapped as multipart.
    EXPECT_FALSE(sent.body.contains("Wrenik-"));
}

TEST_F(InputAPIJobs, ARecordingAtTheLimitIsSentOneByteMoreIsNot)
{
    service.on("POST", uploadPath, envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("queued"))));
    awaitTask(api().createJob(job, recordingOf(InputAPI::maximumAudioBytes)));
    ASSERT_EQ(count("POST", uploadPath), 1);
    // The limit applies to the recording alone: the multipart framing pushes the whole body past
    // it and the upload still goes through.
    EXPECT_GT(service.requests()[0].body.size(), InputAPI::maximumAudioBytes);

    // The service never saw it: the lookup answers 404 and the upload's own failure stands.
    const auto failure = failureOf(api().createJob(job, recordingOf(InputAPI::maximumAudioBytes + 1)));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->effectiveCode(), u"INPUT_AUDIO_TOO_LARGE");
    // No status, because the failure arose before the service gave an answer to the upload.
    EXPECT_FALSE(failure->status.has_value());
    // Still the one upload from the first call.
    EXPECT_EQ(count("POST", uploadPath), 1);
    EXPECT_EQ(count("GET", lookupPath()), 1);
}

TEST_F(InputAPIJobs, AnUnreadableRecordingFailsWithTheFileError)
{
    try {
        // The lookup's 404 must hand back the original FileSystemError, not an InputFailure, which
        // is why failureOf does not fit here.
        awaitTask(api().createJob(job, dataHome.filePath(QStringLiteral("missing.m4a"))));
        FAIL() << "no failure";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
    EXPECT_EQ(count("POST", uploadPath), 0);
    EXPECT_EQ(count("GET", lookupPath()), 1);
}

// One case of the table below: name becomes the suffix of the test's name, so it must be unique
// and alphanumeric, and lookups is the number of lookup requests the status should cause.
struct UploadFailure
{
    const char* name;
    int status;
    int lookups;
};

class FailedUpload : public InputAPIJobs, public ::testing::WithParamInterface<UploadFailure>
{
};

// The 4xx answers in the table are final and cause no lookup. After 500 or 503 the job may exist
// all the same, so one lookup follows.
TEST_P(FailedUpload, LooksTheJobUpOnlyWhenTheAnswerMayHaveBeenLost)
{
    const UploadFailure& param = GetParam();
    service.on("POST", uploadPath, Reply::json(R"({"code":"INPUT_SERVICE_BUSY"})", param.status));

    const auto failure = failureOf(api().createJob(job, std::nullopt));
    ASSERT_TRUE(failure);
    // Lookups answer 404 here, so the upload's own failure comes back.
    EXPECT_EQ(failure->effectiveCode(), u"INPUT_SERVICE_BUSY");
    // For 500 and 503 this also shows that the lookup's 404 did not replace the upload's status.
    EXPECT_EQ(failure->status, param.status);
    EXPECT_EQ(count("GET", lookupPath()), param.lookups);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailedUpload,
                         ::testing::Values(UploadFailure{"BadRequest", 400, 0}, UploadFailure{"Conflict", 409, 0},
                                           UploadFailure{"TooManyRequests", 429, 0},
                                           UploadFailure{"ServerError", 500, 1}, UploadFailure{"Unavailable", 503, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputAPIJobs, ALostAnswerReturnsTheJobTheServiceMade)
{
    service.on("POST", uploadPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
    service.on("GET", lookupPath(), envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("running"))));

    const InputJob recovered = awaitTask(api().createJob(job, recordingOf(100)));
    EXPECT_EQ(recovered.id, jobId);
    EXPECT_EQ(recovered.status, u"running");
    EXPECT_EQ(count("GET", lookupPath()), 1);
}

TEST_F(InputAPIJobs, AnUploadLostOnAKeptAliveConnectionIsSentOnceThenLookedUpOnce)
{
    // An earlier request left a kept-alive connection; the server closes it once the upload is read.
    service.on("GET", "/v1/input-capabilities", Reply::json("{}"));
    // Has to use the fixture's transport, the one api() receives through context(), or the upload
    // would find no open connection to reuse.
    awaitTask(transport->send(HttpRequest(service.url(QStringLiteral("/v1/input-capabilities")))));
    service.on("POST", uploadPath, Reply::withEnding(Reply::Ending::CloseWhenReused));
    service.on("GET", lookupPath(), envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("succeeded"))));

    const InputJob recovered = awaitTask(api().createJob(job, recordingOf(2000)));

    EXPECT_EQ(recovered.id, jobId);
    EXPECT_EQ(recovered.status, u"succeeded");
    // A second POST here would mean that the upload was resent after the connection dropped.
    ASSERT_EQ(count("POST", uploadPath), 1);
    EXPECT_EQ(count("GET", lookupPath()), 1);
    // Index 0 is the capabilities request that opened the connection.
    const FakeService::Request upload = service.requests()[1];
    EXPECT_EQ(upload.path, uploadPath);
    EXPECT_EQ(upload.connection, 1) << "the upload went out on the kept-alive connection";
    // The lost attempt is reported once; the lookup that answered is not.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].kind, u"network");
    EXPECT_EQ(reports[0].reason, u"url_-1005");
    EXPECT_EQ(reports[0].phase, u"post");
    // The report carries a general route label instead of the path that was requested.
    EXPECT_EQ(reports[0].route, u"/api/other");
    EXPECT_EQ(reports[0].requestID, QString::fromLatin1(upload.header("X-Request-ID")));
}

// Only a 404 from the lookup brings back the upload's failure. Any distinct lookup error, here
// 500, takes its place; the two codes differ so that the test can tell which one arrived.
TEST_F(InputAPIJobs, AFailedLookupEndsWithTheLookupsFailure)
{
    service.on("POST", uploadPath, Reply::json(R"({"code":"INPUT_UPLOAD_BROKEN"})", 503));
    service.on("GET", lookupPath(), Reply::json(R"({"code":"INPUT_LOOKUP_BROKEN"})", 500));

    const auto failure = failureOf(api().createJob(job, std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->effectiveCode(), u"INPUT_LOOKUP_BROKEN");
    EXPECT_EQ(failure->status, 500);
}

TEST_F(InputAPIJobs, AFinishedJobIsReturnedWithoutARequestARunningOneIsLookedUp)
{
    InputJob finished;
    finished.id = jobId;
    finished.status = QStringLiteral("failed");
    // "failed" counts as finished too, so the job passed in comes straight back.
    EXPECT_EQ(awaitTask(api().job(finished)).status, u"failed");
    EXPECT_EQ(service.requestCount(), 0);

    InputJob running = finished;
    running.status = QStringLiteral("running");
    // A job with a known id is fetched by that id, on a different path from the lookup by client
    // request.
    service.on("GET", QStringLiteral("/v1/input/") + upper(jobId),
               envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("succeeded"))));
    EXPECT_EQ(awaitTask(api().job(running)).status, u"succeeded");
    EXPECT_EQ(service.requestCount(), 1);
}

TEST_F(InputAPIJobs, CancellingAJobTheServiceDoesNotKnowYetPollsFiveTimesAndEndsQuietly)
{
    const auto startedAt = clock->continuous();
    runInVirtualTime(api().cancelJobForClientRequest(job.clientRequestId), *clock);
    EXPECT_EQ(count("GET", lookupPath()), 5);
    // Equal to the lookup count, so no cancellation was sent for a job that was never found.
    EXPECT_EQ(service.requestCount(), 5);
    EXPECT_GE(clock->continuous() - startedAt, 1500ms);
}

TEST_F(InputAPIJobs, CancellingByClientRequestCancelsARunningJobOnly)
{
    const QString cancellation = QStringLiteral("/v1/input-jobs/") + upper(jobId) + QStringLiteral("/cancellation");
    // Queued replies are used up in order: the first poll gets 404, the second finds the running
    // job and leads to the cancellation.
    service.enqueue("GET", lookupPath(), Reply::json("{}", 404));
    service.enqueue("GET", lookupPath(), envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("running"))));
    service.on("PUT", cancellation, envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("cancelled"))));

    runInVirtualTime(api().cancelJobForClientRequest(job.clientRequestId), *clock);
    EXPECT_EQ(count("GET", lookupPath()), 2);
    ASSERT_EQ(count("PUT", cancellation), 1);
    const FakeService::Request put = service.requests().last();
    EXPECT_EQ(put.body, "{}");
    EXPECT_EQ(put.header("Content-Type"), "application/json");

    service.on("GET", lookupPath(), envelope(jobJson(jobId, job.clientRequestId, QStringLiteral("succeeded"))));
    runInVirtualTime(api().cancelJobForClientRequest(job.clientRequestId), *clock);
    // Two lookups from the first call plus one now: a finished job ends the polling at once, and
    // the PUT count stays at 1.
    EXPECT_EQ(count("GET", lookupPath()), 3);
    EXPECT_EQ(count("PUT", cancellation), 1);
}

TEST_F(InputAPIJobs, AnyOtherFailureEndsTheCancellationAtOnce)
{
    service.on("GET", lookupPath(), Reply::json(R"({"code":"INPUT_BROKEN"})", 500));
    runInVirtualTime(api().cancelJobForClientRequest(job.clientRequestId), *clock);
    // One request in total means that a 500, unlike a 404, is not polled again and that no
    // cancellation follows.
    EXPECT_EQ(service.requestCount(), 1);
}

TEST_F(InputAPIJobs, TheDeliveryReceiptCarriesExactlyItsFourFields)
{
    const QUuid installation = QUuid::createUuid();
    const QString path = QStringLiteral("/v1/input-jobs/") + upper(jobId) + QStringLiteral("/delivery-receipt");
    service.on("PUT", path, envelope("{}"));

    awaitTask(api().sendDeliveryReceipt(jobId, installation, QStringLiteral("inserted"), QStringLiteral("automatic")));
    ASSERT_EQ(service.requestCount(), 1);
    const FakeService::Request sent = service.requests()[0];
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.path, path);
    const QJsonObject receipt = QJsonDocument::fromJson(sent.body).object();
    // Comparing whole objects ignores key order but fails on a missing or an extra field.
    EXPECT_EQ(receipt, (QJsonObject{{QStringLiteral("result_id"), upper(jobId)},
                                    {QStringLiteral("installation_id"), upper(installation)},
                                    {QStringLiteral("outcome"), QStringLiteral("inserted")},
                                    {QStringLiteral("reason"), QStringLiteral("automatic")}}));
    // None of the expected values contains a space, so one in the body could only come from JSON
    // that is not compact.
    EXPECT_FALSE(sent.body.contains(' '));
}

TEST_F(InputAPIJobs, AProductThatSkipsFollowUpsSendsNone)
{
    const auto product = std::make_shared<FakeProductAdapter>();
    product->skipsFollowUps = true;
    // Plain awaitTask is enough for these calls, as nothing is sent and no poll has to wait on the
    // virtual clock.
    awaitTask(api(product).cancelJob(jobId));
    awaitTask(api(product).cancelJobForClientRequest(job.clientRequestId));
    awaitTask(api(product).sendDeliveryReceipt(jobId, QUuid::createUuid(), QStringLiteral("unknown"),
                                               QStringLiteral("delivery_unknown")));
    EXPECT_EQ(service.requestCount(), 0);
}

} // namespace
