#pragma once

#include "support/AppModelFixture.h"
#include "support/FakeService.h"

#include "core/InputCredentials.h"
#include "core/InputFailure.h"
#include "core/InputJob.h"
#include "support/FakeClipboard.h"
#include "support/FakeFocusedElementReader.h"
#include "support/FakeMicrophonePermission.h"
#include "support/FakeSyntheticPaste.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitEnvironment.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>
#include <QTextDocument>

// The central model over fakes with a signed-in user who has been through both guides, a focused
// text field that takes pastes, a service that synchronises and answers dictations as a test
// scripts it, and the kit's environment on the same virtual clock (a light desktop to begin with).
class DictationViewFixture : public AppModelFixture
{
public:
    void SetUp() override
    {
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        seenGuidesWithAnAccount();
        serveSync();
        storeSession();
        start();
        ASSERT_EQ(model->account()->userID(), user);
        paste->onPaste = [this] {
            if (reader->focused) {
                reader->focused->text = clipboard->text().value_or(QString());
            }
        };
    }

    void listen()
    {
        model->dictation()->startDictation(false);
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
    }

    // Records and finishes; the service holds its answer, so the dictation stays processing.
    void process()
    {
        service.on("POST", QStringLiteral("/v1/input"),
                   FakeService::Reply::withEnding(FakeService::Reply::Ending::Hang));
        listen();
        record(0.5);
        model->dictation()->finishDictation();
        ASSERT_TRUE(serveUntil([this] { return model->dictation()->phase() == DictationPhase::processing; }));
    }

    // A whole dictation whose text the service returns; with `pastes` false the paste never arrives,
    // which leaves the text to be pasted by hand.
    void dictate(const QString& text, bool pastes = true)
    {
        paste->postable = pastes;
        const InputJob done = serviceJob(QStringLiteral("succeeded"), text);
        service.on("POST", QStringLiteral("/v1/input"), jobReply(done));
        service.on("PUT", receiptPath(done), FakeService::Reply::json("{\"data\":{}}"));
        listen();
        record(0.5);
        model->dictation()->finishDictation();
        ASSERT_TRUE(settleWithin([this] {
            return model->dictation()->phase() != DictationPhase::listening &&
                   model->dictation()->phase() != DictationPhase::processing;
        }));
        ASSERT_EQ(model->dictation()->phase(), pastes ? DictationPhase::delivered : DictationPhase::needsPaste);
    }

    // A dictation that failed for want of the microphone.
    void failWithoutMicrophone()
    {
        microphonePermission->authorized = false;
        model->dictation()->startDictation(false);
        ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::failed; }));
        ASSERT_TRUE(model->dictation()->inputIssue().has_value());
    }

    // A failure shown without an issue: a delivery-stage issue outlives the last result, whose
    // expiry takes the issue with it and leaves the failed phase.
    void failWithoutIssue()
    {
        microphonePermission->authorized = true;
        dictate(QStringLiteral("Gone soon."));
        model->dictation()->fail(std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_NO_TARGET"))),
                                 InputIssue::Stage::delivery);
        ASSERT_EQ(model->dictation()->phase(), DictationPhase::failed);
        clock->advance(DictationSession::resultLifetime);
        QCoreApplication::processEvents();
        ASSERT_EQ(model->dictation()->phase(), DictationPhase::failed);
        ASSERT_EQ(model->dictation()->inputIssue(), std::nullopt);
    }

    static QColor pageBackground(bool dark)
    {
        return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
    }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
};
