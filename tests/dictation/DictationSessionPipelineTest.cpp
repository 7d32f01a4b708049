/*
 * Runs whole dictations through the app model, with fakes for the service, the clipboard, the
 * paste and the focused field, and checks what reaches the service, the field and the disk. SetUp
 * brings up a signed-in model; a test then puts answers on the service, calls dictate() and waits
 * in dictationEnded() before it reads the session. Control goes from listening to processing,
 * where the recording is uploaded and the text delivered, and ends as delivered, needsPaste,
 * failed or idle. Receipts, cancellations and the removal of recordings can follow the phase
 * change, so tests wait for those separately. The parameterised suites run one such course over a
 * table of service answers, delivery results, waits or issue codes.
 */
#include "support/AppModelFixture.h"

#include "core/InputCredentials.h"
#include "core/InputFailure.h"
#include "core/InputJob.h"
#include "core/PreferencesResource.h"
#include "core/UuidText.h"
#include "dictation/DictationJob.h"
#include "dictation/GlobalShortcut.h"
#include "dictation/MacAudioRecorder.h"
#include "service/MacIdentity.h"
#include "support/FakeClipboard.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeSyntheticPaste.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

using Reply = FakeService::Reply;

namespace {

// Shared by the tests and by the lambdas in the parameter tables, which are not members of the
// fixture. Audio and text jobs are both posted here.
const QString uploadPath = QStringLiteral("/v1/input");

} // namespace

// A user whose stored session is restored at the start, who has completed the guide and seen the
// tour, with a focused empty text field; the service answers on a FakeService.
class DictationPipeline : public AppModelFixture
{
public:
    void SetUp() override
    {
        // The guide flags and the session have to be stored before start(), as the model restores
        // them while it starts. The assertion then stops a test whose user was not restored, which
        // would otherwise fail later for a less obvious reason.
        seenGuidesWithAnAccount();
        storeSession();
        start();
        ASSERT_EQ(model->account()->userID(), user);
        // A paste that arrives: the field then holds the clipboard's text.
        paste->onPaste = [this] {
            // The handler is called at the time of the paste, so it looks at the field focused
            // then, not the one focused during SetUp. Without a focused field the paste goes
            // nowhere.
            if (reader->focused) {
                reader->focused->text = clipboard->text();
            }
        };
    }

    // Records half a second and lets go: the recording is handed to the pipeline.
    void dictate()
    {
        // Sound can be recorded only once the session listens, hence the wait between the start
        // and record(). Half a second is well above the length at which a recording is dropped as
        // a touch. The helper returns as soon as listening is over, so the upload may still be
        // running; callers go on with dictationEnded(). A failed assertion here leaves only this
        // helper, not the calling test.
        session().startDictation(false);
        ASSERT_TRUE(settleWithin([this] { return session().phase() == DictationPhase::listening; }));
        record(0.5);
        session().finishDictation();
        ASSERT_TRUE(settleWithin([this] { return session().phase() != DictationPhase::listening; }));
    }

    // Holds for any phase but the two named, so also for failed, needsPaste, idle and preparing.
    // It must therefore be called after listening or processing has begun, and the caller still
    // has to check which phase was reached.
    bool dictationEnded()
    {
        return settleWithin([this] {
            return session().phase() != DictationPhase::processing && session().phase() != DictationPhase::listening;
        });
    }

    // The latency lines of a mark, as their "request=" values.
    QStringList marks(const char* stage) const
    {
        // Anchored at the start and requiring the elapsed time after the id, so other lines of the
        // category are passed over. From "stage=stop_to_result request=abc elapsed_ms=12" it
        // captures "stop_to_result" and "abc".
        static const QRegularExpression line(QStringLiteral("^stage=(\\S+) request=(\\S+) elapsed_ms="));
        QStringList found;
        for (const QString& message : logs.messages(QStringLiteral("app.quibrel.input.latency"))) {
            // The values are appended in log order and repeats are kept, so comparing with a
            // one-element list also proves that the mark was written just once.
            const auto match = line.match(message);
            if (match.hasMatch() && match.captured(1) == QLatin1String(stage)) {
                found.append(match.captured(2));
            }
        }
        return found;
    }

    // A member, so it exists before SetUp runs and starts the model, and it goes before the
    // members of the base fixture do.
    LogCapture logs;
};

// The whole road: a multipart upload to "input" from this desktop client, the one lookup of the
// queued job, the text pasted into the field, the receipt, the marks, and no recording left behind.
TEST_F(DictationPipeline, ARecordingIsUploadedLookedUpOnceAndInsertedIntoTheField)
{
    // The second job is a copy of the first, so both answers carry one job id and the lookup path
    // built from either is the same. Only the status and the result are replaced, the result being
    // borrowed from another job built for that purpose.
    const InputJob queued = serviceJob(QStringLiteral("queued"), std::nullopt);
    InputJob done = queued;
    done.status = QStringLiteral("succeeded");
    done.result = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Hello there.")).result;
    service.on("POST", uploadPath, jobReply(queued));
    service.on("GET", jobPath(queued), jobReply(done));
    service.on("PUT", receiptPath(done), Reply::json("{\"data\":{}}"));

    // The service has its answers before the dictation starts, because the upload, the lookup and
    // the receipt follow one another without the test stepping in.
    dictate();
    ASSERT_TRUE(dictationEnded());
    EXPECT_EQ(session().phase(), DictationPhase::delivered);
    EXPECT_EQ(session().inputIssue(), std::nullopt);
    EXPECT_EQ(session().lastText(), QStringLiteral("Hello there."));
    EXPECT_EQ(reader->focused->text, QStringLiteral("Hello there."));
    // The shortcut must be released at the end of a dictation, or the next press would be taken
    // for part of the old one.
    EXPECT_FALSE(shortcut->active());

    // Requests are read back after the end, and the count is asserted first because the checks
    // below index the list.
    const auto uploads = requestsTo("POST", uploadPath);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
    // The part's name, file name and type are compared as raw bytes, including the line break
    // between the two headers, because this is the form the service parses.
    EXPECT_TRUE(uploads[0].body.contains("name=\"audio\"; filename=\"capture.m4a\"\r\nContent-Type: audio/mp4"));
    const CreateInputJob sent = uploadedJob(uploads[0]);
    // The JSON part only says that the input is audio; the sound itself travels in the other part
    // of the same body.
    EXPECT_EQ(sent.input, CreateInputJob::Source::audio());
    EXPECT_EQ(sent.client.platform, u"macos");
    EXPECT_EQ(sent.client.surface, u"desktop");
    EXPECT_EQ(sent.context, InputContext{});
    // The idempotency key is the client request id, so a repeated upload of the same request
    // carries the same key.
    EXPECT_EQ(uploads[0].header("Idempotency-Key"), UuidText::format(sent.clientRequestId).toLatin1());
    // The upload was answered with a queued job, so the text could come only from this lookup. A
    // count of one shows that the session did not go on polling.
    EXPECT_EQ(requestsTo("GET", jobPath(queued)).size(), 1);

    // The receipt goes out on its own and may arrive after the phase is already delivered. Waiting
    // for it also makes the index in the next line valid.
    ASSERT_TRUE(serveUntil([&] { return !requestsTo("PUT", receiptPath(done)).isEmpty(); }));
    const QJsonObject receipt = QJsonDocument::fromJson(requestsTo("PUT", receiptPath(done))[0].body).object();
    // The pair "inserted" and "automatic" stands for a paste that was seen to arrive in the field.
    EXPECT_EQ(receipt.value(QStringLiteral("outcome")), QStringLiteral("inserted"));
    EXPECT_EQ(receipt.value(QStringLiteral("reason")), QStringLiteral("automatic"));
    // The expected id is read from the same settings the model uses, so this holds only if the
    // model keeps its installation id there.
    EXPECT_EQ(receipt.value(QStringLiteral("installation_id")),
              UuidText::format(MacIdentity::installationID(*settings)));

    // Marks are tied to the client request id, not to the service's job id.
    const QString request = UuidText::format(sent.clientRequestId);
    EXPECT_EQ(marks("stop_to_result"), QStringList{request});
    EXPECT_EQ(marks("stop_to_insertion"), QStringList{request});
    // This mark carries the word "none" in place of an id, unlike the two marks checked before it.
    EXPECT_EQ(marks("audio_finalize"), QStringList{QStringLiteral("none")});
    // The file may be removed a little after the phase changes, so the check waits. If it fails,
    // the names of the files left behind are printed.
    EXPECT_TRUE(serveUntil([] { return captureFiles().isEmpty(); })) << captureFiles().join(u',').toStdString();
    EXPECT_FALSE(session().hasKeptInput());
}

// One answer without usable text. The same job serves twice: as it stands for the lookup and, with
// its status set to queued, for the upload.
struct EmptyAnswer
{
    // Becomes the suffix of the test's name, so it has to be unique in its table and made of
    // letters, digits or underscores, as GoogleTest requires. The same holds for the names in the
    // other tables.
    const char* name;
    // The job after the upload's one lookup.
    InputJob job;
};

// Joins the pipeline fixture to GoogleTest's parameter interface, so the full SetUp, with a new
// model, runs for each case.
class DictationEmptyAnswer : public DictationPipeline, public ::testing::WithParamInterface<EmptyAnswer>
{
};

// No usable text ends as "no speech", also for a job still running after the one lookup, and the
// recording is not kept.
TEST_P(DictationEmptyAnswer, EndsAsNoSpeechAndDeletesTheRecording)
{
    // Changing a copy keeps the job's id, so the upload's answer leads to the path where the
    // case's own job is served.
    InputJob queued = GetParam().job;
    queued.status = QStringLiteral("queued");
    service.on("POST", uploadPath, jobReply(queued));
    service.on("GET", jobPath(queued), jobReply(GetParam().job));

    dictate();
    ASSERT_TRUE(dictationEnded());
    EXPECT_EQ(requestsTo("GET", jobPath(queued)).size(), 1) << "exactly one lookup, no polling";
    // The phase is failed even for a job that succeeded with an empty text: with nothing to
    // insert, success on the service does not count as a delivery.
    EXPECT_EQ(session().phase(), DictationPhase::failed);
    ASSERT_TRUE(session().inputIssue().has_value());
    EXPECT_EQ(session().inputIssue()->kind, InputIssue::Kind::noSpeech);
    EXPECT_EQ(session().inputIssue()->stage, InputIssue::Stage::processing);
    // With nothing retained the issue has no recording to retry with, which fits the removal
    // checked at the end.
    EXPECT_FALSE(session().inputIssue()->retainedInput);
    EXPECT_TRUE(serveUntil([] { return captureFiles().isEmpty(); })) << captureFiles().join(u',').toStdString();
}

// GoogleTest evaluates these values while it registers the tests, when no fixture object exists.
// That is why the jobs come from static functions of the fixture, called by their qualified name.
INSTANTIATE_TEST_SUITE_P(
    Answers, DictationEmptyAnswer,
    ::testing::Values(EmptyAnswer{"stillRunning", AppModelFixture::serviceJob(QStringLiteral("running"), std::nullopt)},
                      EmptyAnswer{"emptyText", AppModelFixture::serviceJob(QStringLiteral("succeeded"), QString())},
                      EmptyAnswer{"failedWithoutError",
                                  AppModelFixture::serviceJob(QStringLiteral("failed"), std::nullopt)}),
    [](const auto& info) { return std::string(info.param.name); });

// One way a delivery can end: what the test changes beforehand, and the phase, issue, latency mark
// and receipt that must follow.
struct Delivery
{
    const char* name;
    // Runs after the recording has been made and before it is finished, so the session already
    // knows its target field. It gets the fixture by reference and can use only its public
    // members.
    std::function<void(DictationPipeline&)> arrange;
    DictationPhase phase;
    // Empty for the results that count as delivered; the test then requires that no issue is
    // shown.
    std::optional<InputIssue::Kind> issue;
    // The expected stage of the latency line: "stop_to_insertion" for a confirmed insertion and
    // "stop_to_delivery_attempt" for the other results.
    const char* mark;
    // The outcome and the reason are checked as a pair, since neither alone tells the cases apart:
    // "not_inserted" occurs with two reasons and "delivery_unknown" with two outcomes.
    const char* outcome;
    const char* reason;
};

// Takes its set-up from the pipeline fixture; the fixture's paste handler stays in force unless
// the case replaces it.
class DictationDelivery : public DictationPipeline, public ::testing::WithParamInterface<Delivery>
{
};

// Each delivery result gives its phase, issue, latency mark and receipt.
TEST_P(DictationDelivery, TheDeliveryResultDecidesPhaseIssueAndReceipt)
{
    // The upload is answered with a job that has already succeeded, so no lookup is needed and
    // none is prepared. The cases then differ only in the delivery.
    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Good morning."));
    service.on("POST", uploadPath, jobReply(done));
    service.on("PUT", receiptPath(done), Reply::json("{\"data\":{}}"));

    // The steps of dictate() are written out here because the case has to be arranged between the
    // recording and its finish.
    session().startDictation(false);
    ASSERT_TRUE(settleWithin([this] { return session().phase() == DictationPhase::listening; }));
    record(0.5);
    // A change of focus made at this point comes after the target was taken at the start, which is
    // what the "targetChanged" case depends on.
    GetParam().arrange(*this);
    session().finishDictation();
    ASSERT_TRUE(settleWithin([this] { return session().phase() != DictationPhase::listening; }));
    ASSERT_TRUE(dictationEnded());

    EXPECT_EQ(session().phase(), GetParam().phase);
    // The delivered results have no issue and skip the telemetry checks; the rest must give an
    // issue of the delivery stage.
    if (GetParam().issue) {
        ASSERT_TRUE(session().inputIssue().has_value());
        EXPECT_EQ(session().inputIssue()->kind, *GetParam().issue);
        EXPECT_EQ(session().inputIssue()->stage, InputIssue::Stage::delivery);
        // The text has already come back from the service, so the recording is of no more use even
        // though the paste failed.
        EXPECT_FALSE(session().inputIssue()->retainedInput);
        // Recorded for telemetry, without a request id, and the event's id kept for the support text.
        const auto events = telemetry->events();
        // The list is held in a local variable so that both iterators and the found event belong
        // to one container. The search is by phase, because other events may have been recorded
        // before.
        const auto recorded =
            std::find_if(events.begin(), events.end(), [](const auto& event) { return event.phase == u"delivery"; });
        ASSERT_NE(recorded, events.end());
        // The reason is the prefix "input_" and the kind's raw value in lower case; a raw value of
        // "targetChanged" gives "input_targetchanged".
        EXPECT_EQ(recorded->reason, QStringLiteral("input_") + InputIssue::rawValue(*GetParam().issue).toLower());
        EXPECT_EQ(recorded->requestID, std::nullopt);
    } else {
        EXPECT_EQ(session().inputIssue(), std::nullopt);
    }
    // The text stays available whether or not it was inserted; in the needsPaste cases the user
    // still has to paste it.
    EXPECT_EQ(session().lastText(), QStringLiteral("Good morning."));
    // Only the number of lines is checked: one mark for the expected stage, not a second one for a
    // repeated attempt.
    EXPECT_EQ(marks(GetParam().mark).size(), 1);
    EXPECT_FALSE(shortcut->active());

    ASSERT_TRUE(serveUntil([&] { return !requestsTo("PUT", receiptPath(done)).isEmpty(); }));
    const QJsonObject receipt = QJsonDocument::fromJson(requestsTo("PUT", receiptPath(done))[0].body).object();
    // The receipt is sent for failed deliveries too, so the service learns of the outcome in all
    // the cases listed.
    EXPECT_EQ(receipt.value(QStringLiteral("outcome")), QLatin1String(GetParam().outcome));
    EXPECT_EQ(receipt.value(QStringLiteral("reason")), QLatin1String(GetParam().reason));
}

// The "inserted" case changes nothing and so runs on the fixture's own paste handler, which puts
// the clipboard's text into the field.
INSTANTIATE_TEST_SUITE_P(
    Results, DictationDelivery,
    ::testing::Values(Delivery{"inserted", [](DictationPipeline&) {}, DictationPhase::delivered, std::nullopt,
                               "stop_to_insertion", "inserted", "automatic"},
                      // The field changes, but not to the expected text: the paste went out, its arrival is unknown.
                      Delivery{"pasted",
                               [](DictationPipeline& t) {
                                   // Replaces the fixture's handler, so that the field ends up
                                   // with a text other than the one pasted.
                                   t.paste->onPaste = [&t] {
                                       t.reader->focused->text = QStringLiteral("something else");
                                   };
                               },
                               DictationPhase::delivered, std::nullopt, "stop_to_delivery_attempt", "unknown",
                               "delivery_unknown"},
                      Delivery{"pasteUnconfirmed", [](DictationPipeline& t) { t.paste->postable = false; },
                               DictationPhase::needsPaste, InputIssue::Kind::pasteUnconfirmed,
                               "stop_to_delivery_attempt", "not_inserted", "delivery_unknown"},
                      // The user moved to another field while speaking.
                      Delivery{"targetChanged",
                               [](DictationPipeline& t) {
                                   // The new field is empty as well, so a comparison of texts
                                   // alone would not tell it from the first one.
                                   t.reader->focused = FakeFocusedElementReader::field(QString(), {0, 0});
                               },
                               DictationPhase::needsPaste, InputIssue::Kind::targetChanged, "stop_to_delivery_attempt",
                               "not_inserted", "target_changed"}),
    [](const auto& info) { return std::string(info.param.name); });

// A job that failed on the service keeps the recording; its retry asks for a new job with the same
// recording under a new client request id.
TEST_F(DictationPipeline, AFailedJobOffersRetryWhichUploadsTheRecordingUnderANewId)
{
    // A failure with a code and an HTTP status, carried inside a job that the service did answer
    // with. This is what makes it a service issue and not a network issue.
    const InputJob failed = serviceJob(QStringLiteral("failed"), std::nullopt,
                                       InputFailure(QStringLiteral("INPUT_PROVIDER_UNAVAILABLE"), 503));
    // Answers are queued one at a time here, so the first upload gets the failed job and the retry
    // gets the one added later.
    service.enqueue("POST", uploadPath, jobReply(failed));
    dictate();
    ASSERT_TRUE(dictationEnded());
    ASSERT_TRUE(session().inputIssue().has_value());
    EXPECT_EQ(session().inputIssue()->kind, InputIssue::Kind::service);
    // The retained recording is what turns the button into "Retry"; the title, the flag,
    // canRetryKeptInput() and the file on disk have to agree.
    EXPECT_TRUE(session().inputIssue()->retainedInput);
    EXPECT_EQ(session().inputIssue()->actionTitle(), QStringLiteral("Retry"));
    EXPECT_TRUE(session().canRetryKeptInput());
    ASSERT_EQ(captureFiles().size(), 1);

    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Second time lucky."));
    service.enqueue("POST", uploadPath, jobReply(done));
    // Goes through the issue's button instead of calling the retry directly, so the link from
    // "Retry" to the upload is tested too.
    session().performIssueAction();
    // The failed phase left by the first attempt would satisfy this wait as well; the check for
    // delivered below is what proves that the retry ran.
    ASSERT_TRUE(dictationEnded());
    EXPECT_EQ(session().phase(), DictationPhase::delivered);
    EXPECT_EQ(reader->focused->text, QStringLiteral("Second time lucky."));

    const auto uploads = requestsTo("POST", uploadPath);
    ASSERT_EQ(uploads.size(), 2);
    const CreateInputJob first = uploadedJob(uploads[0]);
    const CreateInputJob second = uploadedJob(uploads[1]);
    // The first job is finished as failed, so repeating its id would ask for that same job and not
    // for a new one.
    EXPECT_NE(first.clientRequestId, second.clientRequestId);
    // With the first id put into a copy of the second request, equality shows that nothing but the
    // id has changed.
    CreateInputJob sameButId = second;
    sameButId.clientRequestId = first.clientRequestId;
    EXPECT_EQ(sameButId, first);
    // The same recording both times: the audio parts are equal byte for byte.
    const auto audioOf = [](const FakeService::Request& upload) {
        return upload.body.mid(upload.body.indexOf("name=\"audio\""));
    };
    EXPECT_EQ(audioOf(uploads[0]).size(), audioOf(uploads[1]).size());
    // Once the retry has delivered its text, the kept recording has served its purpose and must
    // go.
    EXPECT_TRUE(serveUntil([] { return captureFiles().isEmpty(); }));
}

// The upload's connection drops and the service never saw it (its lookup answers 404): a network
// issue, whose retry sends the same request under the same id, as the service may still find it.
TEST_F(DictationPipeline, ADroppedUploadIsANetworkIssueAndItsRetryKeepsTheId)
{
    // The connection is closed without an answer, so the client cannot tell whether the service
    // received the job.
    service.enqueue("POST", uploadPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
    dictate();
    ASSERT_TRUE(dictationEnded());
    ASSERT_TRUE(session().inputIssue().has_value());
    EXPECT_EQ(session().inputIssue()->kind, InputIssue::Kind::network);
    EXPECT_TRUE(session().inputIssue()->retainedInput);
    const auto firstUploads = requestsTo("POST", uploadPath);
    // The list is indexed next, so it must not be empty. The exact number of attempts is left
    // open.
    ASSERT_FALSE(firstUploads.isEmpty());
    const CreateInputJob first = uploadedJob(firstUploads[0]);
    // Without an answer the client has no job id, so its own request id is the only way to ask
    // about the upload. It asks once, and no answer is prepared for that path.
    EXPECT_EQ(
        requestsTo("GET", QStringLiteral("/v1/input-jobs/by-client-request/") + UuidText::format(first.clientRequestId))
            .size(),
        1);

    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Back online."));
    // From here on any upload succeeds, however many attempts the retry needs.
    service.on("POST", uploadPath, jobReply(done));
    session().retryKeptInput();
    ASSERT_TRUE(dictationEnded());
    EXPECT_EQ(session().phase(), DictationPhase::delivered);
    const auto uploads = requestsTo("POST", uploadPath);
    // A lower bound only, since the number of attempts is not what is tested; the first and the
    // last upload are compared.
    ASSERT_GE(uploads.size(), 2);
    // The whole request must be equal, id included. A new id could create a second job if the
    // first upload had arrived after all.
    EXPECT_EQ(uploadedJob(uploads.last()), first);
}

// When the kept recording is gone, "Retry" has nothing to send: the issue turns into "Got it".
TEST_F(DictationPipeline, RetryAfterTheKeptFileWasRemovedOnlyClearsRetainedInput)
{
    // Another service failure that keeps the recording, so the test can start from an issue that
    // really offers a retry.
    const InputJob failed =
        serviceJob(QStringLiteral("failed"), std::nullopt, InputFailure(QStringLiteral("INPUT_RATE_LIMITED"), 429));
    service.on("POST", uploadPath, jobReply(failed));
    dictate();
    ASSERT_TRUE(dictationEnded());
    ASSERT_TRUE(session().inputIssue().has_value() && session().inputIssue()->retainedInput);
    // Makes sure that there is a file to remove; otherwise the next step would change nothing.
    ASSERT_EQ(captureFiles().size(), 1);
    // The directory is removed behind the session's back, so the session still believes that it
    // has a recording when the retry begins.
    QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).removeRecursively();

    session().retryKeptInput();
    // Gives work queued by the retry a turn, so that an upload started by mistake could show up in
    // the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(session().phase(), DictationPhase::failed);
    ASSERT_TRUE(session().inputIssue().has_value());
    // The issue keeps its original kind. The missing file is not reported as a new failure; only
    // the offer to retry is withdrawn.
    EXPECT_EQ(session().inputIssue()->kind, InputIssue::Kind::service);
    EXPECT_FALSE(session().inputIssue()->retainedInput);
    EXPECT_EQ(session().inputIssue()->actionTitle(), QStringLiteral("Got it"));
    // One upload in all, the one from the first attempt.
    EXPECT_EQ(requestsTo("POST", uploadPath).size(), 1);
}

// A reset while the upload waits for its answer: the service is asked to cancel the job of the
// client request, and the recording is gone.
TEST_F(DictationPipeline, AResetDuringTheUploadCancelsTheJobAndLeavesNoRecording)
{
    // The answer hangs, so the upload stays open and the client has not learned the job's id when
    // the reset comes.
    Reply slow = jobReply(serviceJob(QStringLiteral("queued"), std::nullopt));
    slow.ending = Reply::Ending::Hang;
    service.on("POST", uploadPath, slow);
    dictate();
    // The request has to reach the service before the reset; its body also supplies the client
    // request id for the lookup path.
    ASSERT_TRUE(serveUntil([this] { return !requestsTo("POST", uploadPath).isEmpty(); }));
    const CreateInputJob sent = uploadedJob(requestsTo("POST", uploadPath)[0]);
    // This job stands for what the service made of the upload. Its id appears only in the lookup's
    // answer, so a request to the cancellation path proves that the client asked for the job
    // first.
    const InputJob running = serviceJob(QStringLiteral("running"), std::nullopt);
    const QString lookup = QStringLiteral("/v1/input-jobs/by-client-request/") + UuidText::format(sent.clientRequestId);
    const QString cancellation =
        QStringLiteral("/v1/input-jobs/") + UuidText::format(running.id) + QStringLiteral("/cancellation");
    // Both answers must be in place before the reset, which sets off the lookup and then the
    // cancellation.
    service.on("GET", lookup, jobReply(running));
    service.on("PUT", cancellation, jobReply(running));

    session().resetDictation();
    // The phase is idle as soon as the reset returns, while the cancellation goes on in the
    // background.
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    ASSERT_TRUE(settleWithin([&] { return !requestsTo("PUT", cancellation).isEmpty(); }));
    EXPECT_TRUE(serveUntil([] { return captureFiles().isEmpty(); })) << captureFiles().join(u',').toStdString();
    // The condition cannot hold, so the wait runs to its limit and its result is ignored. It gives
    // late answers time to arrive; they must not bring back a phase or an issue.
    settleWithin([] { return false; }, std::chrono::seconds(2), std::chrono::milliseconds(200));
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    EXPECT_EQ(session().inputIssue(), std::nullopt);
}

// The delivered text is available for 15 minutes, then the bar returns to idle.
TEST_F(DictationPipeline, TheLastTextIsClearedAndThePhaseIdle900SecondsAfterDelivery)
{
    // The job has succeeded on upload, so the dictation is delivered without a lookup and the
    // lifetime starts from there.
    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Fifteen minutes."));
    service.on("POST", uploadPath, jobReply(done));
    service.on("PUT", receiptPath(done), Reply::json("{\"data\":{}}"));
    dictate();
    ASSERT_TRUE(dictationEnded());
    ASSERT_EQ(session().phase(), DictationPhase::delivered);
    const Clock::Duration delivered = clock->continuous();

    // One second short of the lifetime, 899 of 900 seconds, the text and the phase must still be
    // there.
    clock->advance(DictationSession::resultLifetime - std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(session().lastText(), QStringLiteral("Fifteen minutes."));
    EXPECT_EQ(session().phase(), DictationPhase::delivered);

    // This wait moves the clock over the last second, which wakes the expiry.
    ASSERT_TRUE(settle([this] { return session().phase() == DictationPhase::idle; }));
    // A lower bound, because the wait may carry the clock beyond the exact moment of expiry.
    EXPECT_GE(clock->continuous() - delivered, std::chrono::seconds(900));
    EXPECT_TRUE(session().lastText().isEmpty());
    // The transcript is cleared together with the text, so neither outlasts the result.
    EXPECT_TRUE(session().lastTranscript().isEmpty());
}

// The kept input lasts 15 minutes: then the recording is deleted and the issue no longer offers Retry.
TEST_F(DictationPipeline, AKeptRecordingIsDeletedWhenItExpires)
{
    // Uploads are dropped from here on, so the recording is kept and nothing can deliver it before
    // it expires.
    service.on("POST", uploadPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
    dictate();
    ASSERT_TRUE(dictationEnded());
    ASSERT_TRUE(session().inputIssue().has_value() && session().inputIssue()->retainedInput);
    ASSERT_EQ(captureFiles().size(), 1);
    const Clock::Duration failed = clock->continuous();

    // The issue itself has to stay set throughout the wait, since the condition dereferences it;
    // only its retained flag is expected to fall.
    ASSERT_TRUE(settle([this] { return !session().inputIssue()->retainedInput; }));
    EXPECT_GE(clock->continuous() - failed, DictationSession::keptInputLifetime);
    // Expiry takes away the recording and the retry, not the message: the phase stays failed until
    // the user dismisses it.
    EXPECT_EQ(session().phase(), DictationPhase::failed);
    EXPECT_EQ(session().inputIssue()->actionTitle(), QStringLiteral("Got it"));
    EXPECT_FALSE(session().canRetryKeptInput());
    EXPECT_TRUE(serveUntil([] { return captureFiles().isEmpty(); })) << captureFiles().join(u',').toStdString();
}

// A failed dictation's recording does not outlive the program.
TEST_F(DictationPipeline, AKeptRecordingIsRemovedWhenTheModelGoes)
{
    service.on("POST", uploadPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
    dictate();
    ASSERT_TRUE(dictationEnded());
    ASSERT_TRUE(session().inputIssue().has_value() && session().inputIssue()->retainedInput);
    ASSERT_EQ(captureFiles().size(), 1);
    // Destroys the model, and the session with it, so session() must not be used after this line.
    model.reset();
    // Checked without waiting: the file has to be gone by the time the model's destructor returns,
    // because at the program's end no event loop may be left to do it later.
    EXPECT_TRUE(captureFiles().isEmpty()) << captureFiles().join(u',').toStdString();
}

// One kind of unfinished wait, named after what the model is still waiting for when it is
// destroyed.
struct Unfinished
{
    const char* name;
    // Leaves the model with something it started still waiting on the clock.
    std::function<void(DictationPipeline&)> reach;
};

// Uses the pipeline's SetUp, so the clock, the service and the paste are those of a full
// dictation.
class DictationTeardown : public DictationPipeline, public ::testing::WithParamInterface<Unfinished>
{
};

// What the model still waits on when it goes (a result's or a kept input's expiry, a delivery
// watching the field) ends with it: nothing of it stays asleep on the clock, holding the clock.
TEST_P(DictationTeardown, NothingTheModelStartedWaitsOnAfterIt)
{
    GetParam().reach(*this);
    // Stops here if the state was not reached; the checks below would otherwise fail for a reason
    // unrelated to teardown.
    if (HasFatalFailure()) {
        return;
    }
    // Without a sleeper at this point the test would pass while proving nothing.
    ASSERT_GT(clock->pendingSleepers(), 0);
    model.reset();
    // A cancelled wait may need a turn of the event loop to unwind, so the count is given time to
    // reach zero.
    EXPECT_TRUE(serveUntil([this] { return clock->pendingSleepers() == 0; }, std::chrono::seconds(2)))
        << clock->pendingSleepers() << " still asleep";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, DictationTeardown,
    ::testing::Values(
        Unfinished{"resultExpiry",
                   [](DictationPipeline& t) {
                       // The first case ends delivered, leaving the timer that clears the result
                       // after its lifetime.
                       const InputJob done =
                           AppModelFixture::serviceJob(QStringLiteral("succeeded"), QStringLiteral("Until later."));
                       t.service.on("POST", uploadPath, AppModelFixture::jobReply(done));
                       t.service.on("PUT", AppModelFixture::receiptPath(done), Reply::json("{\"data\":{}}"));
                       t.dictate();
                       ASSERT_TRUE(t.dictationEnded());
                       ASSERT_EQ(t.session().phase(), DictationPhase::delivered);
                   }},
        Unfinished{"keptInputExpiry",
                   [](DictationPipeline& t) {
                       // The dropped upload leaves a kept recording, and with it the timer that
                       // deletes the recording.
                       t.service.on("POST", uploadPath, Reply::withEnding(Reply::Ending::CloseWithoutReply));
                       t.dictate();
                       ASSERT_TRUE(t.dictationEnded());
                       ASSERT_TRUE(t.session().inputIssue().has_value() && t.session().inputIssue()->retainedInput);
                   }},
        // The pointer has just left the floating bar, which collapses a moment later.
        Unfinished{"barCollapse",
                   [](DictationPipeline& t) {
                       // The pointer has to enter before it can leave; leaving starts the delay.
                       // That the bar is still expanded shows the delay has not run out.
                       t.bar().setBarHovered(true);
                       t.bar().setBarHovered(false);
                       ASSERT_TRUE(t.bar().floatingBarExpanded());
                   }},
        // The paste went out but the field has not changed yet: the delivery sleeps between checks.
        Unfinished{"pasteConfirmation",
                   [](DictationPipeline& t) {
                       // The job is ready on upload, so the flow reaches the paste without a
                       // lookup.
                       const InputJob done =
                           AppModelFixture::serviceJob(QStringLiteral("succeeded"), QStringLiteral("Not yet."));
                       t.service.on("POST", uploadPath, AppModelFixture::jobReply(done));
                       // Removes the fixture's handler, so the paste is posted but the field stays
                       // as it was and the confirmation keeps checking.
                       t.paste->onPaste = nullptr;
                       t.dictate();
                       // Waits for the paste itself and not for the end of the dictation, which
                       // must not come here: the phase is still processing.
                       ASSERT_TRUE(AppModelFixture::serveUntil([&t] { return t.paste->pastes == 1; }));
                       ASSERT_EQ(t.session().phase(), DictationPhase::processing);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A reset that comes while the text is being pasted wins: no phase change afterwards, no receipt.
TEST_F(DictationPipeline, AResetDuringTheDeliveryLeavesIdleAndSendsNoReceipt)
{
    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("Too late."));
    service.on("POST", uploadPath, jobReply(done));
    service.on("PUT", receiptPath(done), Reply::json("{\"data\":{}}"));
    // The reset is called from within the paste, at the point where the delivery has started but
    // not yet confirmed anything.
    paste->onPaste = [this] { session().resetDictation(); };
    dictate();
    // Here the end that is reached is idle, brought about by the reset.
    ASSERT_TRUE(dictationEnded());
    // Runs to its limit on purpose, so that a delivery still going on would have time to change
    // the phase or send its receipt.
    settleWithin([] { return false; }, std::chrono::seconds(2), std::chrono::milliseconds(300));
    EXPECT_EQ(paste->pastes, 1);
    EXPECT_EQ(session().phase(), DictationPhase::idle);
    EXPECT_EQ(session().inputIssue(), std::nullopt);
    // The receipt's path has an answer prepared, so an empty list means that nothing was sent.
    EXPECT_TRUE(requestsTo("PUT", receiptPath(done)).isEmpty());
}

// A translated selection goes up as a text job and its result replaces the selection; it never
// counts as dictated words.
TEST_F(DictationPipeline, ATranslatedSelectionIsATextJobThatNeverCounts)
{
    // The range is a start and a length: 0 and 5 select "hello" out of "hello world".
    reader->focused = FakeFocusedElementReader::field(QStringLiteral("hello world"), {0, 5});
    const InputJob done = serviceJob(QStringLiteral("succeeded"), QStringLiteral("hallo"));
    service.on("POST", uploadPath, jobReply(done));
    service.on("PUT", receiptPath(done), Reply::json("{\"data\":{}}"));
    // The program replaces the selection with what is pasted.
    paste->onPaste = [this] { reader->focused->text = *clipboard->text() + QStringLiteral(" world"); };
    // Taken before the translation and compared as a whole afterwards, so any of the figures
    // moving would show.
    const InputProductivity before = model->productivity();

    session().translateSelection();
    // Processing has to be seen first, because dictationEnded() would already hold in the phase
    // before it.
    ASSERT_TRUE(settleWithin([this] { return session().phase() == DictationPhase::processing; }));
    ASSERT_TRUE(dictationEnded());
    EXPECT_EQ(session().phase(), DictationPhase::delivered);
    EXPECT_EQ(reader->focused->text, QStringLiteral("hallo world"));

    const auto uploads = requestsTo("POST", uploadPath);
    ASSERT_EQ(uploads.size(), 1);
    // A text job has no audio part and goes up as plain JSON instead of multipart.
    EXPECT_EQ(uploads[0].header("Content-Type"), "application/json");
    // Only the selected text is sent as the input, not the rest of the field.
    EXPECT_EQ(uploadedJob(uploads[0]).input, CreateInputJob::Source::fromText(QStringLiteral("hello")));
    EXPECT_EQ(model->productivity(), before);
}

// One failure code and what the issue's button must do with it. The phase and the page are those
// after the button was pressed.
struct IssueAction
{
    const char* name;
    const char* code;
    DictationPhase phase;
    AppModel::Page page;
    // Whether the button writes to the clipboard; in the cases below it must not.
    bool copies;
};

// Needs no recording: the failure is handed straight to the session.
class DictationIssueAction : public DictationPipeline, public ::testing::WithParamInterface<IssueAction>
{
};

// The issue's button: dismiss, open the account, or copy the text before dismissing.
TEST_P(DictationIssueAction, TheButtonRunsTheKindsAction)
{
    // A press without an issue must do nothing, so this is tried before one is created.
    session().performIssueAction();
    EXPECT_EQ(session().phase(), DictationPhase::idle) << "no issue, no action";

    // A page that none of the actions leads to, so staying there and moving to the account can be
    // told apart.
    model->setPage(AppModel::Page::history);
    // The failure enters as an exception pointer, the form fail() takes, and its code decides the
    // kind of issue and so the button's action.
    session().fail(std::make_exception_ptr(InputFailure(QString::fromLatin1(GetParam().code))),
                   InputIssue::Stage::processing);
    ASSERT_TRUE(session().inputIssue().has_value());
    session().setShowInputFailure(true);
    // The count is taken just before the press, so that earlier clipboard writes do not matter.
    const int copies = clipboard->writes;
    session().performIssueAction();

    EXPECT_FALSE(session().showInputFailure());
    // Signing in leaves the phase at failed, because opening the account page does not settle the
    // issue; dismissing returns to idle.
    EXPECT_EQ(session().phase(), GetParam().phase);
    EXPECT_EQ(model->page(), GetParam().page);
    EXPECT_EQ(clipboard->writes - copies, GetParam().copies ? 1 : 0);
}

// The rate limit dismisses here because no recording is kept. With a kept recording, a service
// failure offers "Retry" instead.
INSTANTIATE_TEST_SUITE_P(Kinds, DictationIssueAction,
                         ::testing::Values(IssueAction{"noSpeech", "INPUT_NO_SPEECH", DictationPhase::idle,
                                                       AppModel::Page::history, false},
                                           IssueAction{"serviceWithoutInput", "INPUT_RATE_LIMITED",
                                                       DictationPhase::idle, AppModel::Page::history, false},
                                           IssueAction{"signIn", "INPUT_SIGN_IN_REQUIRED", DictationPhase::failed,
                                                       AppModel::Page::account, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs neither the model nor the service, so it is a plain test: request() builds the job from
// its arguments. A missing text means an audio job, and missing session preferences mean the
// cached ones.
TEST(DictationJobTest, TheRequestTakesTheDictationsOutputAndHintsOverTheCachedOnes)
{
    PreferencesResource cached;
    // The cached hint "de" is not among the session's hints "en" and "fr", so the result shows
    // which of the two was used.
    cached.preferences.inputLanguageHints = {QStringLiteral("de")};
    InputPreferences session = cached.preferences;
    session.inputLanguageHints = {QStringLiteral("en"), QStringLiteral("fr")};
    const QUuid id = QUuid::createUuid();

    const CreateInputJob audio = DictationJob::request(id, std::nullopt, cached, session);
    EXPECT_EQ(audio.clientRequestId, id);
    EXPECT_EQ(audio.input, CreateInputJob::Source::audio());
    EXPECT_EQ(audio.inputLanguageHints, session.inputLanguageHints);
    // The version is compared with that of a default client, so this holds whatever the version
    // is.
    EXPECT_EQ(audio.client.version, CreateInputJob::Client{}.version);

    // Without session preferences the cached "de" must come through, which is the other half of
    // the rule.
    const CreateInputJob text = DictationJob::request(id, QStringLiteral("Hola"), cached, std::nullopt);
    EXPECT_EQ(text.input, CreateInputJob::Source::fromText(QStringLiteral("Hola")));
    EXPECT_EQ(text.inputLanguageHints, cached.preferences.inputLanguageHints);
    EXPECT_EQ(text.client.platform, u"macos");
    EXPECT_EQ(text.client.surface, u"desktop");
}
