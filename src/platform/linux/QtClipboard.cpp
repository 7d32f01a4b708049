#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <memory>

#include <xcb/xcb.h>

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A copy of every format of the data: Qt takes ownership of what it is given.
std::unique_ptr<QMimeData> copyOf(const QMimeData& data)
{
    auto copy = std::make_unique<QMimeData>();
    for (const QString& type : data.formats()) {
        copy->setData(type, data.data(type));
    }
    return copy;
}

} // namespace

QtClipboard::~QtClipboard() = default;

QtClipboard::QtClipboard(QObject* parent) : QObject(parent)
{
    // Qt reports our own writes at once and other programs' writes when the X server tells it
    // (XFixes selection events), whoever owned the clipboard before.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            ++m_changes;
        }
    });
}

bool QtClipboard::isTransferFormat(const QString& type)
{
    static const QStringList transfer{
        QStringLiteral("TARGETS"),
        QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
        QStringLiteral("CLIPBOARD_MANAGER"),
        // Qt's own name for "any image format there is": not a format of the owner.
        QStringLiteral("application/x-qt-image"),
    };
    return transfer.contains(type);
}

QList<Clipboard::Item> QtClipboard::items()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) {
        return {};
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const QStringList types = data->formats();
    Item item;
    for (const QString& type : types) {
        if (isTransferFormat(type) || elapsed.hasExpired(readBudgetMilliseconds)) {
            continue;
        }
        // The X11 clipboard holds one item; a format the owner fails to give is left out.
        QByteArray bytes = data->data(type);
        if (bytes.isNull()) {
            continue;
        }
        item.append(Format{type, std::move(bytes)});
    }
    if (item.isEmpty()) {
        return {};
    }
    return {item};
}

bool QtClipboard::setText(const QString& text)
{
    QMimeData data;
    data.setText(text);
    if (!claim(data)) {
        return false;
    }
    const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return now && now->hasText() && now->text() == text;
}

void QtClipboard::setItems(const QList<Item>& items)
{
    if (items.isEmpty()) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        return;
    }
    QMimeData data;
    for (const Format& format : items.first()) {
        data.setData(format.type, format.data);
    }
    claim(data);
}

bool QtClipboard::claim(const QMimeData& data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(copyOf(data).release(), QClipboard::Clipboard);
    if (!onX11() || ownedHere()) {
        return true;
    }
    // Qt stamps its claim with the time of the last X event this process handled. A program in the
    // background may have handled none since the user copied elsewhere, and the server ignores a
    // claim older than the current owner's. Once a fresh time has come in, the claim is made again.
    refreshServerTime();
    QElapsedTimer waited;
    waited.start();
    do {
        // Only window-system events and what is already queued run meanwhile, never user input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        clipboard->setMimeData(copyOf(data).release(), QClipboard::Clipboard);
        if (ownedHere()) {
            return true;
        }
    } while (!waited.hasExpired(claimRetryMilliseconds));
    return false;
}

bool QtClipboard::ownedHere() const
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const QByteArray name("CLIPBOARD");
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    free(atom);
    if (!owner) {
        return false;
    }
    // Windows this connection made carry its resource id base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool ours = owner->owner != XCB_NONE && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
    free(owner);
    return ours;
}

void QtClipboard::refreshServerTime()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return;
    }
    if (!m_timeWindow) {
        m_timeWindow = std::make_unique<QWindow>();
        m_timeWindow->create();
    }
    // An empty append to a property of a window of ours: the server answers with a property
    // notification that carries its current time, and Qt takes its time from that.
    xcb_connection_t* connection = x11->connection();
    const QByteArray name("_QUIBREL_TIMESTAMP");
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(m_timeWindow->winId());
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom->atom, XCB_ATOM_STRING, 8, 0, nullptr);
    free(atom);
    xcb_flush(connection);
}
