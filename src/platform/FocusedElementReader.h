#pragma once

#include <QString>

#include <memory>
#include <optional>

// The accessibility view of the desktop that text delivery needs: which application has the
// active window, which of its elements has the keyboard focus, and what that element is (role,
// states, text, selection). Offsets and lengths are in UTF-16 units, whatever the platform counts.
//
// Every call blocks until the other application answers or the reader's time-out (a quarter of a
// second a call) passes, so callers make them off the UI thread, always from the same thread. A
// call that fails or times out reads as a missing value.
class FocusedElementReader
{
public:
    // The application of the active window, as it was launched.
    struct Application
    {
        qint64 pid = 0;
        // The active top-level window (an X11 window id).
        quint64 window = 0;
        // When the process started, in seconds since 1970; 0 when unknown. A process id reused by a
        // later launch has another launch time.
        double launchTime = 0;

        friend bool operator==(const Application&, const Application&) = default;
    };

    enum class Role
    {
        other,
        // The text roles: a one-line field, a multi-line text, an editable combo box.
        entry,
        text,
        comboBox,
        // A field whose text is hidden (a password).
        passwordText,
    };

    // A selection or caret: the caret is a selection of length 0.
    struct Selection
    {
        int location = 0;
        int length = 0;

        friend bool operator==(const Selection&, const Selection&) = default;
    };

    // What an element says of itself. A value the element does not give is absent.
    struct ElementInfo
    {
        Role role = Role::other;
        // Hides its text from the user's view (password fields and the like).
        bool secure = false;
        std::optional<bool> enabled;
        // True: the user can edit it; false: it says it is read-only.
        std::optional<bool> editable;
        // Whether its text can be changed; absent when the element has no text at all.
        std::optional<bool> textSettable;
    };

    // An element of another application; compared by identity, not by content.
    class Element
    {
    public:
        virtual ~Element() = default;
        virtual bool isSame(const Element& other) const = 0;
    };
    using ElementRef = std::shared_ptr<const Element>;

    virtual ~FocusedElementReader() = default;

    // Whether this program may read other applications' fields and send them keys.
    virtual bool isTrusted() = 0;
    // Asks for that permission (turns the session's accessibility switch on); gives isTrusted() after.
    virtual bool promptForTrust() = 0;

    virtual std::optional<Application> activeApplication() = 0;
    // False once the application's process has ended (or a new process took its id).
    virtual bool isRunning(const Application& application) = 0;
    // The element of the application that has the keyboard focus.
    virtual ElementRef focusedElement(const Application& application) = 0;
    virtual std::optional<ElementInfo> info(const ElementRef& element) = 0;
    virtual std::optional<Selection> selection(const ElementRef& element) = 0;
    virtual std::optional<QString> selectedText(const ElementRef& element) = 0;
    // The element's whole text.
    virtual std::optional<QString> value(const ElementRef& element) = 0;
    virtual ElementRef parent(const ElementRef& element) = 0;

    // Reads that together describe one moment (a check of the focused field and its selection):
    // while a batch is open the reader may answer a question it was already asked about the same
    // element with the first answer instead of asking the other application again. Batches nest;
    // reads outside any batch always ask.
    virtual void beginBatch() {}
    virtual void endBatch() {}

    class Batch
    {
    public:
        explicit Batch(FocusedElementReader& reader) : m_reader(reader) { m_reader.beginBatch(); }
        ~Batch() { m_reader.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        FocusedElementReader& m_reader;
    };

    // Asking an application to build its accessibility tree, where the platform has a request per
    // application: `unsupported` where it has none (or not for this application).
    enum class TreeRequest
    {
        unsupported,
        alreadyExposed,
        available,
    };
    virtual TreeRequest treeRequest(const Application& application) = 0;
    virtual void requestTree(const Application& application) = 0;

    // The UTF-16 offset of a code-point offset in the text (offsets past the end give the length).
    static int utf16Offset(const QString& text, int codePoints);
};
