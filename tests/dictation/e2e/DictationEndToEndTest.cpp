#include "DictationRig.h"

#include <QClipboard>

#include <gtest/gtest.h>

using namespace dictation_rig;

// Holding the shortcut, speaking and letting go puts the service's text into the focused field of
// another program, and the clipboard holds what it held before.
TEST(DictationEndToEnd, ASpokenDictationLandsInTheFocusedFieldAndTheClipboardIsRestored)
{
    DictationRig rig;
    if (const auto why = rig.start()) {
        GTEST_SKIP() << why->toStdString();
    }
    const QByteArray speech = speechPcm(QStringLiteral("Please send the report by Friday."));
    ASSERT_GT(speech.size(), micRate) << "espeak-ng made no speech";
    rig.answerWith(QStringLiteral("Please send the report by Friday."));
    QGuiApplication::clipboard()->setText(QStringLiteral("copied before the dictation"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto formats = rig.fields.clipboard();
        return formats && !formats->isEmpty();
    }));

    EXPECT_EQ(rig.dictate(speech), DictationPhase::delivered);
    EXPECT_EQ(rig.model->dictation()->inputIssue(), std::nullopt);
    EXPECT_EQ(rig.fields.value(QStringLiteral("plain")), QStringLiteral("Please send the report by Friday."));

    // The upload carried the recording.
    const auto requests = rig.service.requests();
    const auto upload = std::find_if(requests.begin(), requests.end(), [](const FakeService::Request& request) {
        return request.method == "POST" && request.path == u"/v1/input";
    });
    ASSERT_NE(upload, requests.end());
    EXPECT_TRUE(upload->body.contains("filename=\"capture.m4a\"\r\nContent-Type: audio/mp4"));

    // The clipboard lease gives the user's clipboard back once the paste has been read.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::clipboard()->text() == QStringLiteral("copied before the dictation"); }, 5000))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QDir(MacAudioRecorder::capturesDirectory(std::nullopt)).isEmpty(); }, 5000));
}
