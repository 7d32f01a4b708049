#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Notices the user's own scrolling inside a transcript: a left press or a wheel turn anywhere over
// `area` in its window, whichever widget inside takes it, calls `action`. Events are only watched,
// never taken: the press still reaches the button under it, the wheel still scrolls. Presses and
// wheels over other windows or outside the area are ignored.
class TranscriptScrollIntent : public QObject
{
    Q_OBJECT
public:
    TranscriptScrollIntent(QWidget* area, std::function<void()> action);
    ~TranscriptScrollIntent() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_area;
    std::function<void()> m_action;
};
