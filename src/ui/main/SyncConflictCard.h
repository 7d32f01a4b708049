#pragma once

#include "ui/kit/Card.h"

class ActionButton;
class AppModel;

// The notice that a queued local change of the settings, dictionary or snippets was refused by the
// service because it changed elsewhere: "Use cloud settings" drops those changes and synchronises.
// The button is off while any synchronisation runs, so one press starts one reload; a failure shows
// as the model's message and the card stays. Hidden while there is no conflict.
class SyncConflictCard : public Card
{
    Q_OBJECT
public:
    explicit SyncConflictCard(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& m_model;
    ActionButton* m_useCloud;
};
