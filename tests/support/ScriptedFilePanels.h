#pragma once

#include "translation/FilePanels.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>

#include <optional>
#include <utility>

// File panels a test answers: each panel shown is kept with its completion until the test answers it
// (with a file, or none for a cancel); with `answer` set, every panel is answered with it from the
// event loop, later than the call that showed it, as a real panel is.
class ScriptedFilePanels final : public FilePanels
{
public:
    struct Shown
    {
        std::optional<OpenRequest> open;
        std::optional<SaveRequest> save;
    };

    QList<Shown> shown;
    std::optional<std::optional<QUrl>> answer;

    void open(const OpenRequest& request, Completion done) override
    {
        shown.append(Shown{request, std::nullopt});
        settle(std::move(done));
    }

    void save(const SaveRequest& request, Completion done) override
    {
        shown.append(Shown{std::nullopt, request});
        settle(std::move(done));
    }

    bool isWaiting() const { return !m_waiting.isEmpty(); }

    // Answers the oldest panel that waits, as its user would.
    void choose(std::optional<QUrl> chosen)
    {
        Completion done = m_waiting.takeFirst();
        done(std::move(chosen));
    }

private:
    void settle(Completion done)
    {
        if (answer) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done = std::move(done), chosen = *answer] { done(chosen); },
                Qt::QueuedConnection);
        } else {
            m_waiting.append(std::move(done));
        }
    }

    QList<Completion> m_waiting;
};
