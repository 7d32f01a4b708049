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
        model->startDictation(false);
        ASSERT_TRUE(settleWithin([this] { return model->phase() == DictationPhase::listening; }));
    }

    // Records and finishes; the service holds its answer, so the dictation stays processing.
    void process()
    {
        service.on("POST", QStringLiteral("/v1/input"),
                   FakeService::Reply::withEnding(FakeService::Reply::Ending::Hang));
        listen();
        record(0.5);
        model->finishDictation();
        ASSERT_TRUE(serveUntil([this] { return model->phase() == DictationPhase::processing; }));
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
        model->finishDictation();
        ASSERT_TRUE(settleWithin([this] {
            return model->phase() != DictationPhase::listening && model->phase() != DictationPhase::processing;
        }));
        ASSERT_EQ(model->phase(), pastes ? DictationPhase::delivered : DictationPhase::needsPaste);
    }

    // A dictation that failed for want of the microphone.
    void failWithoutMicrophone()
    {
        microphonePermission->authorized = false;
        model->startDictation(false);
        ASSERT_TRUE(settleWithin([this] { return model->phase() == DictationPhase::failed; }));
        ASSERT_TRUE(model->inputIssue().has_value());
    }

    // A failure shown without an issue: a delivery-stage issue outlives the last result, whose
    // expiry takes the issue with it and leaves the failed phase.
    void failWithoutIssue()
    {
        microphonePermission->authorized = true;
        dictate(QStringLiteral("Gone soon."));
        model->fail(std::make_exception_ptr(InputFailure(QStringLiteral("INPUT_NO_TARGET"))),
                    InputIssue::Stage::delivery);
        ASSERT_EQ(model->phase(), DictationPhase::failed);
        clock->advance(AppModel::resultLifetime);
        QCoreApplication::processEvents();
        ASSERT_EQ(model->phase(), DictationPhase::failed);
        ASSERT_EQ(model->inputIssue(), std::nullopt);
    }

    static QColor pageBackground(bool dark)
    {
        return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
    }

    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
};
