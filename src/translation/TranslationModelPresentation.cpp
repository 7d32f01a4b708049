// The translation model's presentation: the workspace, the floating subtitles and full screen with
// the signals the shell follows, the line shown now, and the account's display settings and
// voice preferences.
#include "translation/TranslationModel.h"

#include "translation/TranslationPreferenceStore.h"
#include "translation/TranslationPreferences.h"

#include <cmath>

void TranslationModel::setOverlayVisible(bool visible)
{
    assign(m_overlayVisible, visible, &TranslationModel::overlayVisibleChanged);
}

void TranslationModel::setFullScreenPresented(bool presented)
{
    assign(m_fullScreenPresented, presented, &TranslationModel::fullScreenPresentedChanged);
}

void TranslationModel::leaveFullScreen()
{
    if (m_fullScreenPresented) {
        setFullScreenPresented(false);
        notifyFullScreen();
    }
}

void TranslationModel::notifyOverlay()
{
    emit overlayUpdated();
}

void TranslationModel::notifyFullScreen()
{
    emit fullScreenUpdated();
}

void TranslationModel::requestWorkspace()
{
    emit workspaceRequested();
}

void TranslationModel::setFullScreen(bool on)
{
    if (on == m_fullScreenPresented) {
        return;
    }
    setFullScreenPresented(on);
    if (on && m_overlayVisible) {
        setOverlayVisible(false);
        notifyOverlay();
    }
    notifyFullScreen();
}

void TranslationModel::toggleOverlay()
{
    leaveFullScreen();
    setOverlayVisible(!m_overlayVisible);
    notifyOverlay();
}

void TranslationModel::showOverlay()
{
    setOverlayVisible(true);
    notifyOverlay();
}

void TranslationModel::returnToWorkspace()
{
    setWorkspacePresented(true);
    setOverlayVisible(false);
    notifyOverlay();
    requestWorkspace();
}

bool TranslationModel::holdsPosition(const TranslationLine& line) const
{
    const double milliseconds = m_position * 1000;
    // A position that is no number of milliseconds falls inside no line.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e18) {
        return false;
    }
    const auto t = static_cast<qint64>(milliseconds);
    return line.start <= t && t < line.end;
}

void TranslationModel::findCurrentLine()
{
    const QList<TranslationLine>& all = m_transcript.lines();
    if (m_mode != TranslationMode::media) {
        showCurrentRow(all.size() - 1);
        return;
    }
    qsizetype row = all.size() - 1;
    while (row >= 0 && !holdsPosition(all[row])) {
        --row;
    }
    showCurrentRow(row);
}

void TranslationModel::currentLineAfterInsert(int first, int last)
{
    const QList<TranslationLine>& all = m_transcript.lines();
    if (m_mode != TranslationMode::media) {
        showCurrentRow(all.size() - 1);
        return;
    }
    qsizetype row = m_currentRow;
    if (row >= first) {
        row += last - first + 1;
    }
    // The last line holding the position wins: a new one after the current line takes its place.
    for (qsizetype inserted = last; inserted >= first; --inserted) {
        if (inserted > row && holdsPosition(all[inserted])) {
            row = inserted;
            break;
        }
    }
    showCurrentRow(row);
}

void TranslationModel::currentLineAfterChange(int first, int last)
{
    const QList<TranslationLine>& all = m_transcript.lines();
    if (m_mode != TranslationMode::media) {
        showCurrentRow(all.size() - 1);
        return;
    }
    if (m_currentRow >= first && m_currentRow <= last && !holdsPosition(all[m_currentRow])) {
        // The current line moved away from the position: another line may hold it.
        findCurrentLine();
        return;
    }
    qsizetype row = m_currentRow;
    for (qsizetype changed = last; changed >= first; --changed) {
        if (changed > row && holdsPosition(all[changed])) {
            row = changed;
            break;
        }
    }
    showCurrentRow(row);
}

void TranslationModel::showCurrentRow(qsizetype row)
{
    const QList<TranslationLine>& all = m_transcript.lines();
    std::optional<TranslationLine> line;
    if (row >= 0 && row < all.size()) {
        line = all[row];
    } else {
        row = -1;
    }
    const bool same = line.has_value() == m_currentLine.has_value() &&
                      (!line || (line->id == m_currentLine->id && line->original == m_currentLine->original &&
                                 line->translated == m_currentLine->translated));
    m_currentRow = row;
    m_currentLine = std::move(line);
    m_currentLineMoved = m_currentLineMoved || !same;
}

void TranslationModel::announceCurrentLine()
{
    if (m_currentLineMoved) {
        m_currentLineMoved = false;
        emit currentLineChanged();
    }
}

void TranslationModel::applyPreferences(const TranslationPreferences::Values& values)
{
    setSource(values.source);
    setTarget(values.target);
    setSpeak(values.speak);
    setSpeechSpeed(values.speechSpeed);
    setStrongNoiseReduction(values.strongNoiseReduction);
    setDisplayPreferences(values.displayPreferences);
}

void TranslationModel::savePreferences()
{
    if (m_loadingPreferences || !m_userID || !m_services.preferences) {
        return;
    }
    m_services.preferences->save(*this, *m_userID);
}

std::optional<QVariantMap> TranslationModel::loadPreferences(const QUuid& userID) const
{
    if (!m_services.preferences) {
        return std::nullopt;
    }
    return m_services.preferences->load(userID);
}

TranslationDisplaySettings TranslationModel::displaySettings(TranslationMode mode) const
{
    return TranslationPreferences::displaySettings(m_displayPreferences, mode);
}

void TranslationModel::setDisplaySettings(const TranslationDisplaySettings& settings, TranslationMode mode)
{
    TranslationDisplayPreferences preferences = m_displayPreferences;
    preferences.insert(rawValue(mode), settings.clamped());
    setDisplayPreferences(std::move(preferences));
    savePreferences();
}

void TranslationModel::setCurrentDisplaySettings(const TranslationDisplaySettings& settings)
{
    setDisplaySettings(settings, m_mode);
}
