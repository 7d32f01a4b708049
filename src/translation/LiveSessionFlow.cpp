#include "translation/LiveSessionFlow.h"

#include "core/TranslationServiceError.h"
#include "core/TranslationTexts.h"
#include "platform/MicrophonePermission.h"
#include "translation/LiveTranslationRoom.h"
#include "translation/TranslationModel.h"

#include <QJsonObject>

#include <exception>
#include <utility>

LiveSessionFlow::LiveSessionFlow(RoomFactory makeRoom, std::shared_ptr<MicrophonePermission> microphone)
    : m_context(std::make_shared<const Context>(Context{std::move(makeRoom), std::move(microphone)}))
{
}

TranslationServiceError LiveSessionFlow::microphoneDenied()
{
    return TranslationServiceError(TranslationTexts::localized(QT_TRANSLATE_NOOP(
                                       "Translation", "Connect a microphone or turn it on in your desktop’s sound "
                                                      "settings to begin.")),
                                   TranslationServiceError::TelemetryKind::permission);
}

QString LiveSessionFlow::linePrefix(const QUuid& generation)
{
    return generation.toString(QUuid::WithoutBraces).toUpper();
}

QCoro::Task<void> LiveSessionFlow::run(TranslationSessionHost host, TranslationSessionRun run)
{
    return session(m_context, std::move(host), std::move(run));
}

QCoro::Task<void> LiveSessionFlow::session(std::shared_ptr<const Context> context, TranslationSessionHost model,
                                           TranslationSessionRun run)
{
    if (!model) {
        co_return;
    }
    // The mode the session was started in decides both whether the microphone is asked for and what
    // the room publishes: a mode switched meanwhile must not make a microphone session unasked.
    const TranslationMode mode = model->mode();

    // Application audio is heard from the other programs, never from the microphone.
    if (mode != TranslationMode::systemAudio) {
        bool granted = true;
        if (const std::shared_ptr<MicrophonePermission> microphone = context->microphone) {
            try {
                auto asking = microphone->request();
                granted = co_await asking;
            } catch (...) {
                // A question that could not be answered grants nothing.
                granted = false;
            }
        }
        if (!(model && model->isCurrent(run))) {
            co_return;
        }
        if (!granted) {
            throw microphoneDenied();
        }
    }

    const std::shared_ptr<LiveTranslationRoom> room = context->makeRoom ? context->makeRoom() : nullptr;
    if (!room) {
        throw TranslationServiceError::network();
    }
    model.setLive(room);

    // A resumed record continues its own time axis: its new lines come after those of its earlier
    // running stretches.
    const auto offset = static_cast<qint64>(model->elapsed() * 1000);
    const QUuid generation = run.generation;
    const QString prefix = linePrefix(generation);
    room->onMessage = [model, generation, prefix, offset](const QJsonObject& message) {
        if (model) {
            model.handleRealtimeMessage(message, generation, prefix, offset);
        }
    };
    room->onFailure = [model, generation](std::exception_ptr error) {
        if (model) {
            model->fail(std::move(error), generation);
        }
    };

    std::exception_ptr failure;
    try {
        auto starting = room->start(run.userID, mode, model->source(), model->target(), model->speechSpeed(),
                                    model->speak(), model->strongNoiseReduction(), run.cancel);
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!(model && model->isCurrent(run))) {
        // Stopped or replaced while the room came up: whoever did it has set the state; the room is
        // ended here too, since its start may have brought up what that stop could not yet see.
        auto stopping = room->stop();
        co_await stopping;
        co_return;
    }
    if (failure) {
        // The model reports it through fail and pauses the session, which stops the room.
        std::rethrow_exception(failure);
    }

    model.markRunning();
    if (mode == TranslationMode::systemAudio && !model->automaticOverlayShown()) {
        model.setAutomaticOverlayShown(true);
        model.showOverlay();
    }
}
