#pragma once

#include <QWidget>

#include <functional>

class ActionButton;
class KitLabel;
class PlainTextField;

// The editor of the user's style instructions, the words the service follows when it polishes a
// voice input. It knows nothing of the application model: the caller hands it the saved text and
// what to do on Save. It keeps its own draft, cut to 100 Unicode scalars, counts it, and enables
// Save only while the draft differs from the saved text (precomposed and decomposed letters
// counting as the same).
//
// When the caller hands over a new saved text, an unedited draft takes it; an edited one stays, so
// that a synchronisation never overwrites what the user is typing.
class InputPromptEditor : public QWidget
{
    Q_OBJECT
public:
    using Save = std::function<void(const QString&)>;

    InputPromptEditor(const QString& value, Save save, QWidget* parent = nullptr);

    // Hands over the saved text as the caller knows it now.
    void setValue(const QString& value);

    // The counter's text for a draft of `scalars` Unicode scalars ("37/100").
    static QString counterText(qsizetype scalars);

    static constexpr int spacing = 12;
    static constexpr int editorHeight = 88;
    static constexpr int editorPadding = 12;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal textPixels = 14;
    static constexpr qreal fillOpacity = 0.04;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Canonical equivalence: the same text once both are in their precomposed form.
    static bool sameText(const QString& a, const QString& b);
    // The text in the editor.
    QString draft() const;
    void draftChanged();
    void setDraft(const QString& text);
    void refresh();
    // The rounded surface behind the editor.
    QRectF editorSurface() const;

    // The saved text as the caller knows it, and the last one the draft took over.
    QString m_value;
    QString m_loadedValue;
    Save m_onSave;
    bool m_cutting = false;
    KitLabel* m_intro;
    PlainTextField* m_editor;
    KitLabel* m_counter;
    ActionButton* m_save;
};
