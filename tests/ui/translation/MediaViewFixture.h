#pragma once

#include "support/DataHome.h"
#include "support/FakeMediaEngine.h"
#include "support/KitFixture.h"
#include "support/ScriptedTranslationFlow.h"
#include "support/VirtualTimeRunner.h"
#include "translation/LocalMediaPlayer.h"
#include "translation/MediaPlaybackError.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"
#include "ui/translation/VideoView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <memory>

// The translation model of the media views, signed in and in the media mode, with a real player over
// a scripted engine on the kit's virtual clock: its frame sink is the video surface, and the engine
// records every seek the transport asks for.
class MediaViewFixture : public KitFixture
{
protected:
    MediaViewFixture()
    {
        model->configure(user);
        host().setMode(TranslationMode::media);
    }

    ~MediaViewFixture() override
    {
        flow->hold.release();
        QCoreApplication::processEvents();
    }

    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }

    // Gives the model a file `name` of `duration` seconds, open in the player, as a session's
    // preparation leaves it.
    void openMedia(const QString& name, double duration, bool hasVideo)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        openMediaAt(path, duration, hasVideo);
    }

    // The same for a file that is there already.
    void openMediaAt(const QString& path, double duration, bool hasVideo)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        host().setFileURL(url);
        host().setDuration(duration);
        host().setMediaHasVideo(hasVideo);
        engines.script.durationMilliseconds = qint64(std::max(duration, 1.0) * 1000);
        engines.script.hasVideo = hasVideo;
        MediaInfo info;
        info.duration = std::max(duration, 1.0);
        info.hasVideo = hasVideo;
        runInVirtualTime(player->open(url, info), *clock);
    }

    // The one video view, in whichever host shows it now, found among the application's widgets; null
    // while no host shows one.
    static VideoView* videoView()
    {
        VideoView* found = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* view = qobject_cast<VideoView*>(widget)) {
                EXPECT_EQ(found, nullptr) << "more than one video view";
                found = view;
            }
        }
        return found;
    }

    // Lets a seek that the model began end; false when it does not.
    bool settleSeek()
    {
        for (int step = 0; step < 1000 && model->seeking(); ++step) {
            QCoreApplication::processEvents();
            if (const auto next = clock->nextDeadline()) {
                clock->advance(std::max(*next - clock->continuous(), Clock::Duration::zero()));
            }
        }
        return !model->seeking();
    }

    // The seeks the engine was asked for, in milliseconds.
    QList<std::int64_t> seeks() const
    {
        FakeMediaEngine* engine = engines.last();
        return engine != nullptr ? engine->seeks : QList<std::int64_t>{};
    }

    QTemporaryDir files;
    const QUuid user = QUuid::createUuid();
    FakeMediaEngineFactory engines{clock};
    std::shared_ptr<ScriptedTranslationFlow> flow = std::make_shared<ScriptedTranslationFlow>();
    std::shared_ptr<LocalMediaPlayer> player =
        std::make_shared<LocalMediaPlayer>(engines.factory(), clock, [](QString, int, QString) -> QCoro::Task<QString> {
            throw MediaPlaybackError(MediaPlaybackError::Kind::audioTrack);
            co_return QString();
        });
    std::shared_ptr<TranslationModel> model = std::make_shared<TranslationModel>(TranslationModel::Services{
        .clock = clock,
        .telemetry = {},
        .player = player,
        .preferences = {},
        .history = {},
        .historyFolder = dataHome(),
        .liveFlow = flow,
        .mediaFlow = flow,
        .filePanels = {},
    });
};
