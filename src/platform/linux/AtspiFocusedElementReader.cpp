#include "platform/linux/AtspiFocusedElementReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QVariant>

#include <algorithm>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

// C libraries last: Xlib's macros (None, Bool, Status) break Qt's headers.
#include "platform/linux/AtspiLibrary.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace {

Q_LOGGING_CATEGORY(lcAccessibility, "app.quibrel.platform.accessibility")

const QString a11yService = QStringLiteral("org.a11y.Bus");
const QString a11yPath = QStringLiteral("/org/a11y/bus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString statusInterface = QStringLiteral("org.a11y.Status");

using AtspiFunctions = AtspiLibrary::Functions;

// A GObject reference of our own, released through the libatspi that gave it.
template <typename T>
struct GRef
{
    const AtspiFunctions* atspi = nullptr;
    T* object = nullptr;
    GRef() = default;
    GRef(const AtspiFunctions& library, T* adopted) : atspi(&library), object(adopted) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    GRef(GRef&& other) noexcept : atspi(other.atspi), object(other.object) { other.object = nullptr; }
    GRef& operator=(GRef&& other) noexcept
    {
        std::swap(atspi, other.atspi);
        std::swap(object, other.object);
        return *this;
    }
    ~GRef()
    {
        if (object) {
            atspi->g_object_unref(object);
        }
    }
    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

// Calls of libatspi report failures through a GError: a failed call reads as a missing value.
struct Error
{
    GError* error = nullptr;
    ~Error() { clear(); }
    GError** out()
    {
        clear();
        return &error;
    }
    bool failed() const { return error != nullptr; }
    void clear()
    {
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
    }
};

// The object parts of an element, reached through the structures' first members: GObject's checked
// casts would call functions of libgobject and libatspi, which the program does not link.
const AtspiObject* objectOf(AtspiAccessible* accessible)
{
    return &accessible->parent;
}

GObject* gobjectOf(AtspiAccessible* accessible)
{
    return &accessible->parent.parent;
}

class AtspiElement final : public FocusedElementReader::Element
{
public:
    AtspiElement(const AtspiFunctions& atspi, AtspiAccessible* accessible) : m_atspi(atspi), m_accessible(accessible)
    {
        // In parentheses: GLib defines g_object_ref as a macro too.
        (m_atspi.g_object_ref)(accessible);
    }
    ~AtspiElement() override { m_atspi.g_object_unref(m_accessible); }

    AtspiAccessible* accessible() const { return m_accessible; }

    bool isSame(const Element& other) const override
    {
        const auto* that = dynamic_cast<const AtspiElement*>(&other);
        if (!that) {
            return false;
        }
        const AtspiObject* a = objectOf(m_accessible);
        const AtspiObject* b = objectOf(that->m_accessible);
        return a == b ||
               (a->app && b->app && qstrcmp(a->app->bus_name, b->app->bus_name) == 0 && qstrcmp(a->path, b->path) == 0);
    }

private:
    const AtspiFunctions& m_atspi;
    AtspiAccessible* m_accessible;
};

AtspiAccessible* accessibleOf(const FocusedElementReader::ElementRef& element)
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(element.get());
    return atspi ? atspi->accessible() : nullptr;
}

// Start of a process in seconds since 1970, from /proc; 0 when it cannot be read.
double launchTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses: fields count from the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) {
        return 0;
    }
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 (starttime) is the 20th after the command name.
    bool ok = false;
    const double ticks = fields.value(19).toDouble(&ok);
    if (!ok) {
        return 0;
    }
    QFile system(QStringLiteral("/proc/stat"));
    double bootTime = 0;
    if (system.open(QIODevice::ReadOnly)) {
        for (const QByteArray& systemLine : system.readAll().split('\n')) {
            if (systemLine.startsWith("btime ")) {
                bootTime = systemLine.mid(6).trimmed().toDouble();
            }
        }
    }
    return bootTime + ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// An element's text and the unit of its offsets. AT-SPI counts in code points, but some toolkits
// (Qt 6.4 among them) give UTF-16 offsets and counts; the character count tells which.
struct ElementText
{
    QString text;
    bool codePoints = true;

    int toUtf16(int offset) const
    {
        if (codePoints) {
            return FocusedElementReader::utf16Offset(text, offset);
        }
        return std::clamp(offset, 0, static_cast<int>(text.size()));
    }
};

std::optional<ElementText> textOf(const AtspiFunctions& atspi, AtspiText* text)
{
    if (!text) {
        return std::nullopt;
    }
    Error error;
    gchar* characters = atspi.atspi_text_get_text(text, 0, -1, error.out());
    if (error.failed() || !characters) {
        g_free(characters);
        return std::nullopt;
    }
    ElementText value{QString::fromUtf8(characters)};
    g_free(characters);
    const auto codePoints = static_cast<int>(value.text.toUcs4().size());
    if (codePoints == value.text.size()) {
        // No character outside the Basic Multilingual Plane: both units count alike.
        return value;
    }
    const gint count = atspi.atspi_text_get_character_count(text, error.out());
    if (error.failed() || count < 0) {
        return std::nullopt;
    }
    value.codePoints = count == codePoints || count != value.text.size();
    return value;
}

// An element's states at one moment. libatspi's state set asks the application again at every
// question put to it while states are not cached (they are not here), so the set is read once and
// its bits are kept.
class States
{
public:
    static std::optional<States> of(const AtspiFunctions& atspi, AtspiAccessible* accessible)
    {
        GRef<AtspiStateSet> set(atspi, atspi.atspi_accessible_get_state_set(accessible));
        if (!set) {
            return std::nullopt;
        }
        return States(set.get()->states);
    }
    bool has(AtspiStateType state) const { return (m_bits & (gint64(1) << state)) != 0; }

private:
    explicit States(gint64 bits) : m_bits(bits) {}
    gint64 m_bits = 0;
};

// The text interfaces an element implements. They are fixed for the element's life, so they are
// asked once and kept on the object (libatspi 2.46 asks the application again at every query of
// an interface whatever its cache mask, unless it follows events).
struct TextInterfaces
{
    bool text = false;
    bool editableText = false;
};

TextInterfaces textInterfacesOf(const AtspiFunctions& atspi, AtspiAccessible* accessible)
{
    static const GQuark quark = g_quark_from_static_string("quibrel-text-interfaces");
    constexpr guint known = 1;
    constexpr guint text = 2;
    constexpr guint editableText = 4;
    guint flags = GPOINTER_TO_UINT(atspi.g_object_get_qdata(gobjectOf(accessible), quark));
    if (!(flags & known)) {
        flags = known;
        GRef<AtspiText> textInterface(atspi, atspi.atspi_accessible_get_text_iface(accessible));
        if (textInterface) {
            flags |= text;
            GRef<AtspiEditableText> editable(atspi, atspi.atspi_accessible_get_editable_text_iface(accessible));
            flags |= editable ? editableText : 0;
        }
        atspi.g_object_set_qdata(gobjectOf(accessible), quark, GUINT_TO_POINTER(flags));
    }
    return TextInterfaces{(flags & text) != 0, (flags & editableText) != 0};
}

// The element as its text interface, when it has one (libatspi's objects implement every
// interface; the application says which of them it answers).
AtspiText* textInterfaceOf(const AtspiFunctions& atspi, AtspiAccessible* accessible)
{
    return textInterfacesOf(atspi, accessible).text ? reinterpret_cast<AtspiText*>(accessible) : nullptr;
}

// What one batch of reads has learnt of an element; each answer is kept only when it was asked.
struct KnownElement
{
    std::optional<AtspiRole> role;
    std::optional<std::optional<States>> states;
    std::optional<std::optional<ElementText>> text;
    std::optional<std::optional<FocusedElementReader::Selection>> selection;
};

// The identity of an element on the bus; empty when it has none.
QByteArray busKey(AtspiAccessible* accessible)
{
    const AtspiObject* object = objectOf(accessible);
    if (!object->app || !object->app->bus_name || !object->path) {
        return {};
    }
    return QByteArray(object->app->bus_name) + '\n' + QByteArray(object->path);
}

} // namespace

struct AtspiFocusedElementReader::Private
{
    explicit Private(std::string libraryName) : library(std::move(libraryName)) {}

    // The libatspi opened with the first read, and its functions once it is.
    std::string library;
    const AtspiFunctions* atspi = nullptr;
    bool initialised = false;
    bool atspiReady = false;
    GMainContext* context = nullptr;
    Display* display = nullptr;
    bool displayTried = false;
    bool displayCapable = false;
    // A unique bus name never passes to another connection, so the process behind it is asked once.
    QHash<QByteArray, qint64> processOfBus;
    // The element last found focused and its process: asked first whether it still has the focus,
    // which spares the walk through the application's tree while the focus stays where it was.
    qint64 focusProcess = 0;
    GRef<AtspiAccessible> lastFocused;
    // The open batches and what they learnt, by element.
    int batches = 0;
    std::map<QByteArray, KnownElement> known;

    // What the open batch knows of the element; none outside a batch.
    KnownElement* knownOf(AtspiAccessible* accessible)
    {
        if (batches == 0) {
            return nullptr;
        }
        const QByteArray key = busKey(accessible);
        return key.isEmpty() ? nullptr : &known[key];
    }

    std::optional<States> states(AtspiAccessible* accessible)
    {
        KnownElement* element = knownOf(accessible);
        if (element && element->states) {
            return *element->states;
        }
        const std::optional<States> now = States::of(*atspi, accessible);
        if (element) {
            element->states = now;
        }
        return now;
    }

    std::optional<AtspiRole> role(AtspiAccessible* accessible)
    {
        KnownElement* element = knownOf(accessible);
        if (element && element->role) {
            return element->role;
        }
        Error error;
        const AtspiRole role = atspi->atspi_accessible_get_role(accessible, error.out());
        if (error.failed()) {
            return std::nullopt;
        }
        if (element) {
            element->role = role;
        }
        return role;
    }

    std::optional<ElementText> elementText(AtspiAccessible* accessible)
    {
        KnownElement* element = knownOf(accessible);
        if (element && element->text) {
            return *element->text;
        }
        std::optional<ElementText> value = textOf(*atspi, textInterfaceOf(*atspi, accessible));
        if (element) {
            element->text = value;
        }
        return value;
    }

    // The selection, or the caret as an empty one, in UTF-16 units.
    std::optional<Selection> readSelection(AtspiAccessible* accessible)
    {
        AtspiText* text = textInterfaceOf(*atspi, accessible);
        const std::optional<ElementText> value = elementText(accessible);
        if (!text || !value) {
            return std::nullopt;
        }
        Error error;
        const gint selections = atspi->atspi_text_get_n_selections(text, error.out());
        if (!error.failed() && selections > 0) {
            AtspiRange* range = atspi->atspi_text_get_selection(text, 0, error.out());
            if (!error.failed() && range) {
                const int start = qMin(range->start_offset, range->end_offset);
                const int end = qMax(range->start_offset, range->end_offset);
                g_free(range);
                if (start >= 0) {
                    const int location = value->toUtf16(start);
                    return Selection{location, value->toUtf16(end) - location};
                }
            } else {
                g_free(range);
            }
        }
        const gint caret = atspi->atspi_text_get_caret_offset(text, error.out());
        if (error.failed() || caret < 0) {
            return std::nullopt;
        }
        return Selection{value->toUtf16(caret), 0};
    }

    qint64 processOf(AtspiAccessible* application)
    {
        const AtspiObject* object = objectOf(application);
        const QByteArray bus = object->app && object->app->bus_name ? QByteArray(object->app->bus_name) : QByteArray();
        if (!bus.isEmpty()) {
            const auto found = processOfBus.constFind(bus);
            if (found != processOfBus.cend()) {
                return found.value();
            }
        }
        Error error;
        const auto pid = static_cast<qint64>(atspi->atspi_accessible_get_process_id(application, error.out()));
        if (error.failed()) {
            return -1;
        }
        if (!bus.isEmpty()) {
            // Connections come and go with the programs: forget them all now and then.
            if (processOfBus.size() >= 256) {
                processOfBus.clear();
            }
            processOfBus.insert(bus, pid);
        }
        return pid;
    }

    // Whether libatspi is open: an element can only come from it, but one handed to this reader by
    // another one must not be read through a library this reader could not open.
    bool ensureAtspi()
    {
        if (initialised) {
            drainEvents();
            return atspi != nullptr;
        }
        initialised = true;
        // Opened here, on the reader's own thread, the first time the tree is read. Without it no
        // element can be read, as when the accessibility bus is off (AtspiLibrary has logged why).
        try {
            atspi = &AtspiLibrary::functions(library);
        } catch (const AtspiLibrary::Unavailable&) {
            return false;
        }
        // A main context of the calling thread's own: the UI thread's GLib loop must never run
        // libatspi's handlers at the same time as this thread.
        context = g_main_context_new();
        const int status = atspi->atspi_init();
        atspiReady = status == 0 || status == 1;
        if (!atspiReady) {
            qCWarning(lcAccessibility) << "The accessibility bus cannot be reached";
            return true;
        }
        atspi->atspi_set_main_context(context);
        atspi->atspi_set_timeout(callTimeoutMilliseconds, callTimeoutMilliseconds);
        // Ask the applications every time: this thread does not follow their change events, so a
        // cache would go stale.
        if (AtspiAccessible* desktop = atspi->atspi_get_desktop(0)) {
            atspi->atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_NONE);
            atspi->g_object_unref(desktop);
        }
        return true;
    }

    // Events that arrived since the last call: handled here so that they do not pile up.
    void drainEvents()
    {
        if (context) {
            for (int i = 0; i < 1000 && g_main_context_iteration(context, FALSE); ++i) {
            }
        }
    }

    Display* x11()
    {
        if (!displayTried) {
            displayTried = true;
            if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
                display = XOpenDisplay(nullptr);
            }
            if (display) {
                int event = 0;
                int error = 0;
                int major = 0;
                int minor = 0;
                int opcode = 0;
                int xiMajor = 2;
                int xiMinor = 0;
                displayCapable = XTestQueryExtension(display, &event, &error, &major, &minor) &&
                                 XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
                                 XIQueryVersion(display, &xiMajor, &xiMinor) == Success;
            }
        }
        return display;
    }

    std::optional<unsigned long> cardinalProperty(Window window, const char* name, Atom type)
    {
        Display* x = x11();
        if (!x) {
            return std::nullopt;
        }
        Atom actualType = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(x, name, False);
        if (XGetWindowProperty(x, window, property, 0, 1, False, type, &actualType, &format, &items, &after, &data) !=
                Success ||
            !data) {
            return std::nullopt;
        }
        std::optional<unsigned long> value;
        if (actualType == type && format == 32 && items == 1) {
            value = *reinterpret_cast<unsigned long*>(data);
        }
        XFree(data);
        return value;
    }

    // The application's root among the desktop's children, by process id.
    GRef<AtspiAccessible> applicationRoot(qint64 pid)
    {
        GRef<AtspiAccessible> desktop(*atspi, atspi->atspi_get_desktop(0));
        if (!desktop) {
            return {};
        }
        Error error;
        const gint count = atspi->atspi_accessible_get_child_count(desktop.get(), error.out());
        for (gint i = 0; i < count && !error.failed(); ++i) {
            GRef<AtspiAccessible> child(*atspi,
                                        atspi->atspi_accessible_get_child_at_index(desktop.get(), i, error.out()));
            if (error.failed()) {
                error.clear();
                continue;
            }
            if (child && processOf(child.get()) == pid) {
                return child;
            }
        }
        return {};
    }

    // Depth first through showing elements, the active window first; the first focused element.
    GRef<AtspiAccessible> findFocused(AtspiAccessible* root)
    {
        int budget = searchBudget;
        std::vector<std::pair<GRef<AtspiAccessible>, int>> stack;
        Error error;
        const gint windows = atspi->atspi_accessible_get_child_count(root, error.out());
        std::vector<GRef<AtspiAccessible>> active;
        std::vector<GRef<AtspiAccessible>> others;
        for (gint i = 0; i < windows && !error.failed(); ++i) {
            GRef<AtspiAccessible> window(*atspi, atspi->atspi_accessible_get_child_at_index(root, i, error.out()));
            if (error.failed() || !window) {
                error.clear();
                continue;
            }
            const std::optional<States> states = States::of(*atspi, window.get());
            const bool isActive = states && states->has(ATSPI_STATE_ACTIVE);
            (isActive ? active : others).push_back(std::move(window));
        }
        // Pushed in reverse, so that the active windows are examined first.
        for (auto it = others.rbegin(); it != others.rend(); ++it) {
            stack.emplace_back(std::move(*it), 1);
        }
        for (auto it = active.rbegin(); it != active.rend(); ++it) {
            stack.emplace_back(std::move(*it), 1);
        }
        while (!stack.empty() && budget-- > 0) {
            auto [node, depth] = std::move(stack.back());
            stack.pop_back();
            const std::optional<States> states = States::of(*atspi, node.get());
            if (!states) {
                continue;
            }
            if (states->has(ATSPI_STATE_FOCUSED)) {
                return std::move(node);
            }
            if (depth >= searchDepth || !states->has(ATSPI_STATE_SHOWING) ||
                states->has(ATSPI_STATE_MANAGES_DESCENDANTS)) {
                continue;
            }
            const gint count = atspi->atspi_accessible_get_child_count(node.get(), error.out());
            if (error.failed()) {
                error.clear();
                continue;
            }
            for (gint i = count - 1; i >= 0; --i) {
                GRef<AtspiAccessible> child(*atspi,
                                            atspi->atspi_accessible_get_child_at_index(node.get(), i, error.out()));
                if (error.failed() || !child) {
                    error.clear();
                    continue;
                }
                stack.emplace_back(std::move(child), depth + 1);
            }
        }
        return {};
    }
};

AtspiFocusedElementReader::AtspiFocusedElementReader() : AtspiFocusedElementReader(AtspiLibrary::soname) {}

AtspiFocusedElementReader::AtspiFocusedElementReader(std::string library)
    : d(std::make_unique<Private>(std::move(library)))
{
}

AtspiFocusedElementReader::~AtspiFocusedElementReader()
{
    if (d->display) {
        XCloseDisplay(d->display);
    }
    if (d->context) {
        g_main_context_unref(d->context);
    }
}

std::optional<bool> AtspiFocusedElementReader::accessibilityEnabled()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(a11yService, a11yPath, propertiesInterface, QStringLiteral("Get"));
    get << statusInterface << QStringLiteral("IsEnabled");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, callTimeoutMilliseconds * 4);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    if (value.metaType() != QMetaType::fromType<bool>()) {
        return std::nullopt;
    }
    return value.toBool();
}

bool AtspiFocusedElementReader::setAccessibilityEnabled(bool enabled)
{
    QDBusMessage set =
        QDBusMessage::createMethodCall(a11yService, a11yPath, propertiesInterface, QStringLiteral("Set"));
    set << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(set, QDBus::Block, callTimeoutMilliseconds * 4);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool AtspiFocusedElementReader::isTrusted()
{
    if (!d->x11() || !d->displayCapable) {
        return false;
    }
    return accessibilityEnabled().value_or(false);
}

bool AtspiFocusedElementReader::promptForTrust()
{
    if (!accessibilityEnabled().value_or(false) && !setAccessibilityEnabled(true)) {
        qCWarning(lcAccessibility) << "The session's accessibility switch could not be turned on";
    }
    return isTrusted();
}

std::optional<FocusedElementReader::Application> AtspiFocusedElementReader::activeApplication()
{
    Display* x = d->x11();
    if (!x) {
        return std::nullopt;
    }
    const auto window = d->cardinalProperty(DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!window || *window == 0) {
        return std::nullopt;
    }
    const auto pid = d->cardinalProperty(static_cast<Window>(*window), "_NET_WM_PID", XA_CARDINAL);
    if (!pid || *pid == 0) {
        return std::nullopt;
    }
    const auto processId = static_cast<qint64>(*pid);
    return Application{processId, static_cast<quint64>(*window), launchTimeOf(processId)};
}

bool AtspiFocusedElementReader::isRunning(const Application& application)
{
    if (application.pid <= 0 || !QFile::exists(QStringLiteral("/proc/%1").arg(application.pid))) {
        return false;
    }
    return application.launchTime == 0 || qAbs(launchTimeOf(application.pid) - application.launchTime) < 0.5;
}

FocusedElementReader::ElementRef AtspiFocusedElementReader::focusedElement(const Application& application)
{
    d->ensureAtspi();
    if (!d->atspiReady) {
        return {};
    }
    if (d->lastFocused && d->focusProcess == application.pid) {
        // A process keeps one focused element: while the last one found still says it is focused
        // and showing, a walk would find it again.
        const std::optional<States> states = d->states(d->lastFocused.get());
        if (states && states->has(ATSPI_STATE_FOCUSED) && states->has(ATSPI_STATE_SHOWING)) {
            return std::make_shared<AtspiElement>(*d->atspi, d->lastFocused.get());
        }
    }
    d->lastFocused = {};
    GRef<AtspiAccessible> root = d->applicationRoot(application.pid);
    if (!root) {
        return {};
    }
    GRef<AtspiAccessible> focused = d->findFocused(root.get());
    if (!focused) {
        return {};
    }
    auto element = std::make_shared<AtspiElement>(*d->atspi, focused.get());
    d->focusProcess = application.pid;
    d->lastFocused = std::move(focused);
    return element;
}

std::optional<FocusedElementReader::ElementInfo> AtspiFocusedElementReader::info(const ElementRef& element)
{
    AtspiAccessible* accessible = accessibleOf(element);
    if (!accessible || !d->ensureAtspi()) {
        return std::nullopt;
    }
    const std::optional<AtspiRole> role = d->role(accessible);
    if (!role) {
        return std::nullopt;
    }
    const std::optional<States> states = d->states(accessible);
    if (!states) {
        return std::nullopt;
    }
    ElementInfo info;
    switch (*role) {
    case ATSPI_ROLE_ENTRY:
        info.role = Role::entry;
        break;
    case ATSPI_ROLE_TEXT:
        info.role = Role::text;
        break;
    case ATSPI_ROLE_COMBO_BOX:
        info.role = Role::comboBox;
        break;
    case ATSPI_ROLE_PASSWORD_TEXT:
        info.role = Role::passwordText;
        break;
    default:
        info.role = Role::other;
    }
    info.secure = *role == ATSPI_ROLE_PASSWORD_TEXT;
    info.enabled = states->has(ATSPI_STATE_ENABLED) || states->has(ATSPI_STATE_SENSITIVE);
    // Read-only wins: some toolkits (Qt) mark a read-only field editable as well.
    const bool readOnly = states->has(ATSPI_STATE_READ_ONLY);
    const bool editable = states->has(ATSPI_STATE_EDITABLE);
    if (readOnly) {
        info.editable = false;
    } else if (editable) {
        info.editable = true;
    }
    const TextInterfaces interfaces = textInterfacesOf(*d->atspi, accessible);
    if (interfaces.text) {
        info.textSettable = interfaces.editableText && editable && !readOnly;
    }
    return info;
}

std::optional<FocusedElementReader::Selection> AtspiFocusedElementReader::selection(const ElementRef& element)
{
    AtspiAccessible* accessible = accessibleOf(element);
    if (!accessible || !d->ensureAtspi()) {
        return std::nullopt;
    }
    KnownElement* known = d->knownOf(accessible);
    if (known && known->selection) {
        return *known->selection;
    }
    std::optional<Selection> range = d->readSelection(accessible);
    if (known) {
        known->selection = range;
    }
    return range;
}

std::optional<QString> AtspiFocusedElementReader::selectedText(const ElementRef& element)
{
    const std::optional<Selection> range = selection(element);
    const std::optional<QString> text = value(element);
    if (!range || !text || range->location > text->size()) {
        return std::nullopt;
    }
    return text->mid(range->location, range->length);
}

std::optional<QString> AtspiFocusedElementReader::value(const ElementRef& element)
{
    AtspiAccessible* accessible = accessibleOf(element);
    if (!accessible || !d->ensureAtspi()) {
        return std::nullopt;
    }
    const std::optional<ElementText> text = d->elementText(accessible);
    if (!text) {
        return std::nullopt;
    }
    return text->text;
}

FocusedElementReader::ElementRef AtspiFocusedElementReader::parent(const ElementRef& element)
{
    AtspiAccessible* accessible = accessibleOf(element);
    if (!accessible || !d->ensureAtspi()) {
        return {};
    }
    Error error;
    GRef<AtspiAccessible> parent(*d->atspi, d->atspi->atspi_accessible_get_parent(accessible, error.out()));
    if (error.failed() || !parent) {
        return {};
    }
    return std::make_shared<AtspiElement>(*d->atspi, parent.get());
}

void AtspiFocusedElementReader::beginBatch()
{
    ++d->batches;
}

void AtspiFocusedElementReader::endBatch()
{
    if (d->batches > 0 && --d->batches == 0) {
        d->known.clear();
    }
}

FocusedElementReader::TreeRequest AtspiFocusedElementReader::treeRequest(const Application&)
{
    // AT-SPI has no request per application: applications build their tree when the session's
    // accessibility switch is on, which trust already requires.
    return TreeRequest::unsupported;
}

void AtspiFocusedElementReader::requestTree(const Application&) {}
