#include "platform/linux/webroom/WebRoomSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

namespace {

const QByteArray javaScript = QByteArrayLiteral("text/javascript");

QByteArray mimeTypeOf(const QString& name)
{
    if (name.endsWith(u".wasm")) {
        return QByteArrayLiteral("application/wasm");
    }
    if (name.endsWith(u".js")) {
        return javaScript;
    }
    return QByteArrayLiteral("application/octet-stream");
}

} // namespace

WebRoomSchemeHandler::WebRoomSchemeHandler(const QStringList& scripts, const QString& assets, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_assets(assets), m_scriptCount(int(scripts.size()))
{
    m_files.insert(QStringLiteral("/qwebchannel.js"), {QStringLiteral(":/qtwebchannel/qwebchannel.js"), javaScript});
    m_files.insert(QStringLiteral("/bridge.js"), {QStringLiteral(":/webroom/page/bridge.js"), javaScript});
    m_files.insert(QStringLiteral("/page-fetch.js"), {QStringLiteral(":/webroom/page/page-fetch.js"), javaScript});
    m_files.insert(QStringLiteral("/pcm-feed-worklet.js"),
                   {QStringLiteral(":/webroom/page/pcm-feed-worklet.js"), javaScript});
    for (int i = 0; i < scripts.size(); ++i) {
        m_files.insert(QStringLiteral("/sdk/%1.js").arg(i), {scripts.at(i), javaScript});
    }
}

QByteArray WebRoomSchemeHandler::pageHtml(int scriptCount)
{
    QByteArray html = QByteArrayLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>room</title>\n"
                                        "<script src=\"page-fetch.js\"></script>\n");
    for (int i = 0; i < scriptCount; ++i) {
        html +=
            QByteArrayLiteral("<script src=\"sdk/") + QByteArray::number(i) + QByteArrayLiteral(".js\"></script>\n");
    }
    html += QByteArrayLiteral("<script src=\"qwebchannel.js\"></script>\n"
                              "<script src=\"bridge.js\"></script>\n"
                              "</head><body></body></html>\n");
    return html;
}

void WebRoomSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = url.path();
    QByteArray body;
    QByteArray mimeType;
    if (path == u"/index.html") {
        body = pageHtml(m_scriptCount);
        mimeType = QByteArrayLiteral("text/html");
    } else {
        QString resource;
        if (const auto found = m_files.constFind(path); found != m_files.cend()) {
            resource = found->resource;
            mimeType = found->mimeType;
        } else if (path.startsWith(u"/sdk/assets/") && !m_assets.isEmpty()) {
            // One plain file name of the assets folder: no sub-folders, no way out of it.
            const QString name = path.mid(int(qstrlen("/sdk/assets/")));
            if (!name.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.')) {
                resource = m_assets + u'/' + name;
                mimeType = mimeTypeOf(name);
            }
        }
        QFile file(resource);
        if (resource.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        body = file.readAll();
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    job->reply(mimeType, buffer);
}
