#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop's file panels, as the translation engine asks for them: a panel that opens a file and
// one that chooses where to save. Both return at once and complete later, on the UI thread, with the
// chosen file's URL, or with none when the user cancelled.
class FilePanels
{
public:
    virtual ~FilePanels() = default;

    using Completion = std::function<void(std::optional<QUrl> chosen)>;

    struct OpenRequest
    {
        // Name filters the panel offers ("*.mp4 *.mkv", "*"); empty: every file.
        QStringList nameFilters;
    };

    struct SaveRequest
    {
        // The name the panel proposes, its extension the one a name typed without one gets.
        QString proposedName;
        // The filter of the files the panel lists ("*.srt").
        QString nameFilter;
    };

    // One existing file.
    virtual void open(const OpenRequest& request, Completion done) = 0;
    // A file to write; the panel asks before it lets the user choose an existing file.
    virtual void save(const SaveRequest& request, Completion done) = 0;
};
