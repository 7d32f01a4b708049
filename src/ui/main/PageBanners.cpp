/*
 * Stacks three banners and keeps the stack's own visibility in step with the model. Each of the
 * three sources it shows has a signal that runs refresh(), which hides or shows the stack and then
 * emits contentChanged.
 */
#include "ui/main/PageBanners.h"

#include "dictation/AppModel.h"
#include "ui/dictation/InputIssueBanner.h"
#include "ui/main/MessageBanner.h"
#include "ui/main/SyncConflictCard.h"

#include <QVBoxLayout>

PageBanners::PageBanners(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("pageBanners"));
    m_layout = new QVBoxLayout(this);
    m_issue = new InputIssueBanner(&m_model, this);
    m_layout->addWidget(m_issue);
    m_message = new MessageBanner(m_model, this);
    m_layout->addWidget(m_message);
    m_conflict = new SyncConflictCard(m_model, this);
    m_layout->addWidget(m_conflict);
    setTranslationLayout(false);

    connect(m_model.dictation(), &DictationSession::inputIssueChanged, this, &PageBanners::refresh);
    // MessageBanner connected to this signal when it was built above, and Qt calls slots in
    // connection order, so its text is current before contentChanged goes out.
    connect(&m_model, &AppModel::messageChanged, this, &PageBanners::refresh);
    connect(m_model.preferences(), &PreferencesEditor::cacheChanged, this, &PageBanners::refresh);
    refresh();
}

bool PageBanners::hasContent() const
{
    // Asks the model and not the banners, whose isVisible() is false whenever the stack itself is
    // hidden.
    return m_model.dictation()->inputIssue().has_value() || m_model.message().has_value() ||
           m_model.preferences()->hasSyncConflict();
}

void PageBanners::setTranslationLayout(bool translation)
{
    if (translation) {
        m_layout->setContentsMargins(translationSide, translationTop, translationSide, 0);
        // The spacing repeats the top margin, so each shown banner has 8 above it.
        m_layout->setSpacing(translationTop);
    } else {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(scrolledSpacing);
    }
}

void PageBanners::refresh()
{
    setVisible(hasContent());
    // Emitted at each refresh, even when the visibility stays the same.
    emit contentChanged();
}
