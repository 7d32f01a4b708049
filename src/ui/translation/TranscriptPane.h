#pragma once

#include "translation/TranslationLine.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ActivitySpinner;
class KitLabel;
class MacSegmentedPicker;
class PlainToolButton;
class TranscriptFilter;
class TranscriptList;
class TranscriptScrollIntent;
class TranslationModel;

// The scrolling transcript of a translation session: the model's lines that have text for the
// current mode's display content, as cards or as running text, under a header with the content
// picker, the follow button and (for an open saved record) the export menu. While following, the
// newest line (live modes) or the line under the playback position (media) stays in view; the user's
// own wheel, press or scrolling key inside the transcript stops following, the follow button, a
// change of mode or a new transcript (session, file) resumes it. The floating form has no header and a round follow
// button instead.
class TranscriptPane : public QWidget
{
    Q_OBJECT
public:
    TranscriptPane(TranslationModel* model, bool floating, bool compact, QWidget* parent = nullptr);

    static QString emptyText();

    // The follow button's accent fill while following.
    static constexpr qreal followFillOpacity = 0.075;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Media: the last visible line (one with text under the current mode's content) holding the
    // playback position (whole milliseconds, start included, end excluded); other modes: the last
    // visible line.
    std::optional<QString> currentLineID() const;
    void buildHeader(QWidget* header);
    // Shows the lines anew (content, layout, mode or transcript replaced).
    void rebuild();
    // A transcript replaced whole: following again, as a new pane would.
    void startAfresh();
    void refreshHeader();
    void refreshBody();
    void refreshCurrent(bool scroll);
    void setFollowing(bool following);
    void toggleFollowing();
    void followAgain();
    void stopFollowing();
    void scrollIfFollowing(bool animated);
    void rowsInserted(int first, int last);
    void rowsChanged(int first, int last);
    void rowsRemoved();

    QPointer<TranslationModel> m_model;
    bool m_floating;
    bool m_compact;
    bool m_following = true;
    bool m_appeared = false;
    std::optional<QString> m_current;
    // Set while the filter takes a new content: the rebuild that follows shows its rows at once.
    bool m_refiltering = false;
    MacSegmentedPicker* m_content = nullptr;
    PlainToolButton* m_follow = nullptr;
    PlainToolButton* m_export = nullptr;
    PlainToolButton* m_roundFollow = nullptr;
    QWidget* m_empty = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    KitLabel* m_emptyText = nullptr;
    KitLabel* m_documentTitle = nullptr;
    TranscriptFilter* m_lines = nullptr;
    TranscriptList* m_list = nullptr;
    TranscriptScrollIntent* m_intent = nullptr;
};
