#pragma once

#include <QPointer>
#include <QWidget>

class AppUpdates;
class KitLabel;
class WrappingLabel;
class QAbstractButton;
class QProgressBar;

// The status line of a running update: the driver's status with a cancel button while the run can
// be cancelled, a progress bar while downloading or unpacking (indeterminate until the length is
// known, with a whole-number percentage under it while downloading), and "Restart now" when
// quitting for the installation needs another try.
class InlineUpdateProgress : public QWidget
{
    Q_OBJECT
public:
    explicit InlineUpdateProgress(AppUpdates* updates, QWidget* parent = nullptr);

    // The progress as a whole-number percentage in the user's locale ("42%").
    static QString percentText(double progress);

private:
    void refresh();

    QPointer<AppUpdates> m_updates;
    WrappingLabel* m_status;
    QAbstractButton* m_cancel;
    QProgressBar* m_bar;
    KitLabel* m_percent;
    QAbstractButton* m_restart;
};
