/*
 * Drives a helper program over its standard input and output, one line per command and one line
 * per answer. request() does that exchange, and start() must succeed first, since it takes the
 * opening line that the program sends unasked. Texts and images cross as Base64, so spaces and
 * line breaks in them cannot split a command. A missing or unexpected answer becomes false or
 * nullopt.
 */
#include "support/TextFieldFixture.h"

#include <QProcessEnvironment>
#include <QTest>

#include <optional>

TextFieldFixture::TextFieldFixture()
{
    m_process.setProgram(QStringLiteral(QUIBREL_TEXT_FIELDS_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces the platform inherited from the test process, where main() sets offscreen if none
    // was chosen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TextFieldFixture::~TextFieldFixture()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool TextFieldFixture::start()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return false;
    }
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    // The empty request sends nothing and just reads; "ready 4242 77" gives pid 4242 and window
    // 77.
    const auto ready = request({});
    if (!ready || !ready->startsWith("ready ")) {
        return false;
    }
    const QList<QByteArray> words = ready->split(' ');
    m_pid = words.value(1).toLongLong();
    m_window = words.value(2).toULongLong();
    return m_pid > 0;
}

std::optional<QByteArray> TextFieldFixture::request(const QByteArray& line)
{
    if (!line.isEmpty()) {
        m_process.write(line + '\n');
    }
    qsizetype end = -1;
    const bool answered = QTest::qWaitFor(
        [&] {
            // Read before the state is checked, so an answer written just before the program exits
            // still counts; an exit without one ends the wait early.
            m_output += m_process.readAllStandardOutput();
            end = m_output.indexOf('\n');
            return end >= 0 || m_process.state() == QProcess::NotRunning;
        },
        15000);
    if (!answered || end < 0) {
        return std::nullopt;
    }
    QByteArray reply = m_output.left(end);
    m_output.remove(0, end + 1);
    return reply;
}

bool TextFieldFixture::focus(const QString& field)
{
    return request("focus " + field.toUtf8()) == QByteArray("ok");
}

bool TextFieldFixture::set(const QString& field, const QString& text, int start, int length)
{
    // For "hi" in "plain" with the caret at 1 this sends "set plain aGk= 1 0".
    return request("set " + field.toUtf8() + ' ' + text.toUtf8().toBase64() + ' ' + QByteArray::number(start) + ' ' +
                   QByteArray::number(length)) == QByteArray("ok");
}

std::optional<QString> TextFieldFixture::value(const QString& field)
{
    const auto reply = request("value " + field.toUtf8());
    if (!reply || !reply->startsWith("value ")) {
        return std::nullopt;
    }
    return QString::fromUtf8(QByteArray::fromBase64(reply->mid(6)));
}

bool TextFieldFixture::copy(const QString& text, const QByteArray& png)
{
    return request("copy " + text.toUtf8().toBase64() + ' ' + png.toBase64()) == QByteArray("ok");
}

std::optional<QList<QPair<QString, QByteArray>>> TextFieldFixture::clipboard()
{
    const auto reply = request("clipboard");
    if (!reply || !reply->startsWith("clipboard ")) {
        return std::nullopt;
    }
    QList<QPair<QString, QByteArray>> formats;
    for (const QByteArray& part : reply->mid(10).split(',')) {
        // The first '=' may be padding of the name's own Base64: "dGV4dC9wbGFpbg==" is cut after
        // "bg", and fromBase64 decodes the unpadded name and skips stray '=' signs before the
        // data. Empty parts are passed over, so a bare "clipboard " answer gives an empty list,
        // not nullopt.
        const qsizetype equals = part.indexOf('=');
        if (equals > 0) {
            formats.append({QString::fromUtf8(QByteArray::fromBase64(part.left(equals))),
                            QByteArray::fromBase64(part.mid(equals + 1))});
        }
    }
    return formats;
}
