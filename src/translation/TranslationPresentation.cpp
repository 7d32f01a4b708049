#include "translation/TranslationPresentation.h"

#include "translation/TranslationPreferences.h"

#include <cmath>
#include <utility>

TranslationPresentation::TranslationPresentation(QObject* parent) : QObject(parent)
{
    // Connected before any view's: a view that reads currentLine while the list announces a row
    // already gets the line that row makes current.
    connect(&m_transcript, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { currentLineAfterInsert(first, last); });
    connect(&m_transcript, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { currentLineAfterChange(from.row(), to.row()); });
    connect(&m_transcript, &QAbstractItemModel::modelReset, this, &TranslationPresentation::findCurrentLine);
    connect(&m_transcript, &QAbstractItemModel::rowsRemoved, this, &TranslationPresentation::findCurrentLine);
}

void TranslationPresentation::setOverlayVisible(bool visible)
{
    if (m_overlayVisible != visible) {
        m_overlayVisible = visible;
        emit overlayVisibleChanged();
    }
}

void TranslationPresentation::setFullScreenPresented(bool presented)
{
    if (m_fullScreenPresented != presented) {
        m_fullScreenPresented = presented;
        emit fullScreenPresentedChanged();
    }
}

void TranslationPresentation::leaveFullScreen()
{
    if (m_fullScreenPresented) {
        setFullScreenPresented(false);
        emit fullScreenUpdated();
    }
}

void TranslationPresentation::presentOverlay(bool visible)
{
    setOverlayVisible(visible);
    emit overlayUpdated();
}

void TranslationPresentation::setFullScreen(bool on)
{
    if (on == m_fullScreenPresented) {
        return;
    }
    setFullScreenPresented(on);
    if (on && m_overlayVisible) {
        presentOverlay(false);
    }
    emit fullScreenUpdated();
}

void TranslationPresentation::toggleOverlay()
{
    leaveFullScreen();
    presentOverlay(!m_overlayVisible);
}

void TranslationPresentation::returnToWorkspace()
{
    presentOverlay(false);
    emit workspaceRequested();
}

void TranslationPresentation::followMode(TranslationMode mode)
{
    m_mode = mode;
    findCurrentLine();
}

void TranslationPresentation::followPosition(double seconds)
{
    m_position = seconds;
    findCurrentLine();
}

bool TranslationPresentation::holdsPosition(const TranslationLine& line) const
{
    const double milliseconds = m_position * 1000;
    // A position that is no number of milliseconds falls inside no line.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e18) {
        return false;
    }
    const auto t = static_cast<qint64>(milliseconds);
    return line.start <= t && t < line.end;
}

void TranslationPresentation::findCurrentLine()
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

void TranslationPresentation::currentLineAfterInsert(int first, int last)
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

void TranslationPresentation::currentLineAfterChange(int first, int last)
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

void TranslationPresentation::showCurrentRow(qsizetype row)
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

void TranslationPresentation::announceCurrentLine()
{
    if (m_currentLineMoved) {
        m_currentLineMoved = false;
        emit currentLineChanged();
    }
}

TranslationDisplaySettings TranslationPresentation::displaySettings(TranslationMode mode) const
{
    return TranslationPreferences::displaySettings(m_displayPreferences, mode);
}

void TranslationPresentation::setDisplayPreferences(TranslationDisplayPreferences preferences)
{
    const TranslationDisplaySettings before = currentDisplaySettings();
    if (m_displayPreferences != preferences) {
        m_displayPreferences = std::move(preferences);
        emit displayPreferencesChanged();
    }
    if (currentDisplaySettings() != before) {
        emit currentDisplaySettingsChanged();
    }
}

void TranslationPresentation::setDisplaySettings(const TranslationDisplaySettings& settings, TranslationMode mode)
{
    TranslationDisplayPreferences preferences = m_displayPreferences;
    preferences.insert(rawValue(mode), settings.clamped());
    setDisplayPreferences(std::move(preferences));
    if (m_saveDisplaySettings) {
        m_saveDisplaySettings();
    }
}

void TranslationPresentation::setCurrentDisplaySettings(const TranslationDisplaySettings& settings)
{
    setDisplaySettings(settings, m_mode);
}
