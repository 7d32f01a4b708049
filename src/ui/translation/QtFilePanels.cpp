#include "ui/translation/QtFilePanels.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

// Shows the dialog without blocking and hands its choice to `done` when it closes; the dialog
// deletes itself afterwards.
void present(QFileDialog* dialog, FilePanels::Completion done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog: a platform dialog could block the event loop, and looks the same in every test.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QList<QUrl> chosen = dialog->selectedUrls();
        if (result == QDialog::Accepted && !chosen.isEmpty()) {
            done(chosen.first());
        } else {
            done(std::nullopt);
        }
    });
    dialog->open();
}

} // namespace

QtFilePanels::QtFilePanels(std::function<QWidget*()> parent) : m_parent(std::move(parent)) {}

void QtFilePanels::open(const OpenRequest& request, Completion done)
{
    auto* dialog = new QFileDialog(m_parent ? m_parent() : nullptr);
    dialog->setObjectName(QStringLiteral("openPanel"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty()) {
        dialog->setNameFilters(request.nameFilters);
    }
    present(dialog, std::move(done));
}

void QtFilePanels::save(const SaveRequest& request, Completion done)
{
    auto* dialog = new QFileDialog(m_parent ? m_parent() : nullptr);
    dialog->setObjectName(QStringLiteral("savePanel"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty()) {
        dialog->setNameFilter(request.nameFilter);
    }
    // A name typed without an extension gets the proposed one, as the filter stands for one file type.
    dialog->setDefaultSuffix(QFileInfo(request.proposedName).suffix());
    dialog->selectFile(request.proposedName);
    present(dialog, std::move(done));
}
