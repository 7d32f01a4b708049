#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

// The store's test helper running as a second process.
class HelperProcess
{
public:
    explicit HelperProcess(const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(STORE_TEST_HELPER), arguments);
        m_process.waitForStarted(5000);
    }

    ~HelperProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Blocks until the helper writes `line` on a line of its own; false on time-out or exit.
    bool waitForLine(const QByteArray& line, int milliseconds = 5000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (true) {
            while (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == line) {
                    return true;
                }
            }
            if (deadline.hasExpired() || !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                return false;
            }
        }
    }

    // Waits for the helper to end and returns its exit code (-1 when it did not end in time).
    int finish(int milliseconds = 5000)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(milliseconds)) {
            return -1;
        }
        if (m_process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return m_process.exitCode();
    }

    QByteArray errorOutput() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
};
