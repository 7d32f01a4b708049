#pragma once

#include <QObject>

#include <functional>

// The application's software updates, as far as the rest of the program relies on them so far:
// whether an installation is under way (no dictation or translation session starts then), and the
// two questions the application delegate answers for the driver. The update framework itself comes
// with the updates subsystem.
class AppUpdates : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)

public:
    explicit AppUpdates(QObject* parent = nullptr);
    ~AppUpdates() override;

    // An installation or relaunch was asked for and has not ended.
    bool installing() const { return m_installing; }

    // Is the user busy (recording or translating) now; installed by the application delegate.
    std::function<bool()> busy = [] { return false; };
    // Brings the update section into view; installed by the application delegate.
    std::function<void()> reveal = [] {};

    // Starts the driver once launching has finished.
    void start();
    bool isStarted() const { return m_started; }

signals:
    void installingChanged();

private:
    bool m_installing = false;
    bool m_started = false;
};
