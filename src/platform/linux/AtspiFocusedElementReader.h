#pragma once

#include "platform/FocusedElementReader.h"

#include <memory>
#include <string>

// The focused field of another application through AT-SPI 2 (libatspi), on an X11 session.
//
// The active application is the process of the active window (_NET_ACTIVE_WINDOW, _NET_WM_PID); its
// focused element is the one its accessibility tree marks focused, searched in a bounded walk
// (showing elements only, the active window first). The element found last is asked first whether
// it still has the focus, which spares the walk while the focus stays put; inside a batch of reads
// each question about an element goes to the application once. AT-SPI counts text offsets in code
// points; they are turned into UTF-16 units here. Some toolkits (Qt 6.4) give UTF-16 offsets
// already: the element's character count against its text tells which. Each call to another
// application waits a quarter of a second at most.
//
// Trusted means: an X11 display with XTest and XInput 2, and the session's accessibility switch on
// (org.a11y.Status IsEnabled on the session bus); asking for trust turns that switch on, as the
// desktop's own accessibility setting does.
//
// libatspi is opened (AtspiLibrary) and set up on the first read of the accessibility tree, on the
// calling thread, with a main context of its own that only that thread serves: every call must come
// from that one thread, and the elements it gives must be released there too (each holds a reference
// that libatspi frees on that thread alone). When libatspi cannot be opened, no focused element is
// found, as when the accessibility bus is off.
class AtspiFocusedElementReader final : public FocusedElementReader
{
public:
    // Per call to another application.
    static constexpr int callTimeoutMilliseconds = 250;
    // The focus search: elements examined and depth.
    static constexpr int searchBudget = 600;
    static constexpr int searchDepth = 40;

    // The installed libatspi.
    AtspiFocusedElementReader();
    // The libatspi installed as `library` (a test names one that is not there).
    explicit AtspiFocusedElementReader(std::string library);
    ~AtspiFocusedElementReader() override;

    bool isTrusted() override;
    bool promptForTrust() override;
    std::optional<Application> activeApplication() override;
    bool isRunning(const Application& application) override;
    ElementRef focusedElement(const Application& application) override;
    std::optional<ElementInfo> info(const ElementRef& element) override;
    std::optional<Selection> selection(const ElementRef& element) override;
    std::optional<QString> selectedText(const ElementRef& element) override;
    std::optional<QString> value(const ElementRef& element) override;
    ElementRef parent(const ElementRef& element) override;
    TreeRequest treeRequest(const Application& application) override;
    void requestTree(const Application& application) override;
    void beginBatch() override;
    void endBatch() override;

    // The session's accessibility switch (org.a11y.Status IsEnabled); absent when nobody answers.
    static std::optional<bool> accessibilityEnabled();
    static bool setAccessibilityEnabled(bool enabled);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
