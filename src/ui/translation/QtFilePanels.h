#pragma once

#include "translation/FilePanels.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The file panels on Qt's own file dialog, shown window-modal with open() so that the UI thread keeps
// running; each completes once, when its dialog closes.
class QtFilePanels final : public FilePanels
{
public:
    // `parent` names the window a panel belongs to when it opens (none: the panel stands alone).
    explicit QtFilePanels(std::function<QWidget*()> parent = {});

    void open(const OpenRequest& request, Completion done) override;
    void save(const SaveRequest& request, Completion done) override;

private:
    std::function<QWidget*()> m_parent;
};
