#pragma once

#include "core/TranslationMode.h"
#include "translation/TranscriptListModel.h"
#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QObject>

#include <functional>
#include <optional>

// How the translation model's session is shown: the transcript as a list for views and the line
// shown now, the floating subtitles and full screen with the signals the shell follows, and the
// account's display settings of each mode. The model owns it and is the only writer of what the
// session decides (the lines, the mode and the playback position it reads the current line at);
// views read it and change only the display settings, the overlay and full screen.
class TranslationPresentation final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TranscriptListModel* transcript READ transcript CONSTANT)
    Q_PROPERTY(std::optional<TranslationLine> currentLine READ currentLine NOTIFY currentLineChanged)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY overlayVisibleChanged)
    Q_PROPERTY(bool fullScreenPresented READ fullScreenPresented NOTIFY fullScreenPresentedChanged)
    Q_PROPERTY(
        TranslationDisplayPreferences displayPreferences READ displayPreferences NOTIFY displayPreferencesChanged)
    Q_PROPERTY(TranslationDisplaySettings currentDisplaySettings READ currentDisplaySettings WRITE
                   setCurrentDisplaySettings NOTIFY currentDisplaySettingsChanged)

public:
    explicit TranslationPresentation(QObject* parent = nullptr);

    // The session's lines as a list for views: one row inserted or changed per result, reset only
    // when the transcript is replaced whole.
    TranscriptListModel* transcript() { return &m_transcript; }
    const TranscriptListModel* transcript() const { return &m_transcript; }
    // The line to show now: in media mode the last line that holds the playback position (whole
    // milliseconds, start included, end excluded), otherwise the last line. Kept as the transcript,
    // the position and the mode change; currentLineChanged fires only when its id or a text changes,
    // after the change that moved it has been announced.
    const std::optional<TranslationLine>& currentLine() const { return m_currentLine; }
    // The transcript row of the current line; -1 without one.
    qsizetype currentRow() const { return m_currentRow; }

    bool overlayVisible() const { return m_overlayVisible; }
    bool fullScreenPresented() const { return m_fullScreenPresented; }
    // Enters or leaves full screen; entering hides the floating subtitles.
    void setFullScreen(bool on);
    // Shows or hides the floating subtitles, leaving full screen first.
    void toggleOverlay();

    const TranslationDisplayPreferences& displayPreferences() const { return m_displayPreferences; }
    // The display settings of a mode: those stored for it, or the defaults.
    TranslationDisplaySettings displaySettings(TranslationMode mode) const;
    // Keeps the settings for the mode, both sizes clamped, and saves the account's preferences.
    void setDisplaySettings(const TranslationDisplaySettings& settings, TranslationMode mode);
    // The display settings of the session's mode, as a transcript's content picker shows and changes
    // them; setting passes the whole value to setDisplaySettings for that mode.
    TranslationDisplaySettings currentDisplaySettings() const { return displaySettings(m_mode); }
    void setCurrentDisplaySettings(const TranslationDisplaySettings& settings);

signals:
    void currentLineChanged();
    void overlayVisibleChanged();
    void fullScreenPresentedChanged();
    void displayPreferencesChanged();
    // The mode or its display settings changed what currentDisplaySettings() answers.
    void currentDisplaySettingsChanged();
    // The floating subtitles are to be shown, hidden or laid out anew: overlayVisible changed through
    // an operation, or the media's picture came or went.
    void overlayUpdated();
    // fullScreenPresented changed through an operation: full screen is to be entered or left.
    void fullScreenUpdated();
    // The workspace is to be brought forward ("Return to translation").
    void workspaceRequested();

private:
    friend class TranslationModel;

    // What the model tells as its session changes. The mode and the position move the current line,
    // which is announced by announceCurrentLine once the model has announced its own change.
    void followMode(TranslationMode mode);
    void followPosition(double seconds);
    void setDisplayPreferences(TranslationDisplayPreferences preferences);
    void setOverlayVisible(bool visible);
    void setFullScreenPresented(bool presented);
    // Leaves full screen and announces fullScreenUpdated; nothing when not in full screen.
    void leaveFullScreen();
    // Shows or hides the floating subtitles and announces overlayUpdated.
    void presentOverlay(bool visible);
    // Hides the floating subtitles and asks for the workspace ("Return to translation").
    void returnToWorkspace();
    // The current line after rows were inserted, changed or replaced, or the position or mode moved;
    // each notes a change for announceCurrentLine.
    void currentLineAfterInsert(int first, int last);
    void currentLineAfterChange(int first, int last);
    void findCurrentLine();
    void showCurrentRow(qsizetype row);
    bool holdsPosition(const TranslationLine& line) const;
    // Emits currentLineChanged once for the changes noted since the last call.
    void announceCurrentLine();

    // Saves the account's preferences after the user changed a display setting; set by the model.
    std::function<void()> m_saveDisplaySettings;
    TranslationMode m_mode = TranslationMode::microphone;
    double m_position = 0;
    TranscriptListModel m_transcript;
    std::optional<TranslationLine> m_currentLine;
    qsizetype m_currentRow = -1;
    bool m_currentLineMoved = false;
    bool m_overlayVisible = false;
    bool m_fullScreenPresented = false;
    TranslationDisplayPreferences m_displayPreferences;
};
