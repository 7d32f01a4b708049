#pragma once

#include "support/DataHome.h"
#include "support/KitFixture.h"
#include "support/RealtimeResults.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/ServeUntil.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

// The translation model of the views, signed in, over scripted sessions and saved translations, on
// the kit's virtual clock.
class TranslationViewFixture : public KitFixture
{
protected:
    TranslationViewFixture() { model->configure(user); }
    // A session a test left held (connecting, or saving its stop) would keep its coroutine and the
    // flow or history holding it alive for ever, each holding the other: it ends while the model is
    // still there.
    ~TranslationViewFixture() override
    {
        flow->hold.release();
        saves->release();
    }

    // Opens a session of `mode` (media: on a file) and waits until it runs; it has heard one sentence,
    // so that its stop saves a record.
    void run(TranslationMode mode)
    {
        model->begin(mode);
        if (mode == TranslationMode::media) {
            openFile();
            model->start();
        }
        ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::running; }));
        hearSentence();
    }

    // The running session hears one final sentence.
    void hearSentence()
    {
        TranslationSessionHost(model.get())
            .handleRealtimeMessage(finalSentenceResult(1, 0, 1200, QStringLiteral("Hello"), QStringLiteral("Hallo")),
                                   model->generation(), QStringLiteral("s"), 0);
        ASSERT_EQ(model->lines().size(), 1);
    }

    // Gives the media workspace a file, as the file panel would.
    void openFile()
    {
        const QString path = files.filePath(QStringLiteral("talk.mp4"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a film");
        file.close();
        TranslationSessionHost(model.get()).acceptMediaFile(QUrl::fromLocalFile(path));
        ASSERT_TRUE(model->fileURL().has_value());
    }

    // Stops the running session and holds it in stopping: its record's save waits for `saves`.
    void holdInStopping()
    {
        history->hold = saves;
        model->stop(false);
        ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::stopping; }));
    }

    // Lets a held stop end.
    void finishStopping()
    {
        saves->release();
        ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::idle; }));
    }

    // Pauses the running session.
    void pause()
    {
        model->stop(true);
        ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::paused; }));
    }

    // The visible descendant of `root` with that object name, or null.
    template <typename T = QWidget>
    static T* shown(QWidget& root, const QString& name)
    {
        T* found = root.findChild<T*>(name);
        return found && found->isVisibleTo(&root) ? found : nullptr;
    }

    QTemporaryDir files;
    std::shared_ptr<HeldStep> saves = std::make_shared<HeldStep>();
    const QUuid user = QUuid::createUuid();
    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    std::shared_ptr<ScriptedTranslationHistory> history = std::make_shared<ScriptedTranslationHistory>();
    std::shared_ptr<TranslationModel> model = std::make_shared<TranslationModel>(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = {},
        .preferences = {},
        .history = history,
        .historyFolder = dataHome(),
        .liveFlow = flow,
        .mediaFlow = flow,
        .filePanels = {},
    });
};
