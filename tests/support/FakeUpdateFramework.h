#pragma once

// Header-only and without a meta-object of its own, so that only test programs that link the
// updates library pull it in.
#include "updates/UpdateFramework.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An update framework a test drives by hand: it records what the driver asks of it, lets the test
// set the two observed properties, and hands out questions whose answers (and drops) the test reads
// afterwards. The driver and delegate it was made for are the ones the test reports to.
class FakeUpdateFramework final : public UpdateFramework
{
public:
    // What became of one question.
    struct Question
    {
        std::vector<UpdateChoice> answers;
        int acknowledgements = 0;
        int drops = 0;

        bool answeredWith(UpdateChoice choice) const { return answers.size() == 1 && answers.front() == choice; }
        bool untouched() const { return answers.empty() && acknowledgements == 0 && drops == 0; }
    };

    FakeUpdateFramework(UpdateUserDriver& userDriver, UpdateFrameworkDelegate& frameworkDelegate)
        : driver(userDriver), delegate(frameworkDelegate)
    {
    }

    UpdateUserDriver& driver;
    UpdateFrameworkDelegate& delegate;

    // Thrown by start() when set.
    std::optional<UpdateError> startError;
    int starts = 0;
    int checks = 0;
    std::vector<bool> automaticCheckSettings;

    void start() override
    {
        ++starts;
        if (startError) {
            throw *startError;
        }
    }
    bool canCheckForUpdates() const override { return m_canCheck; }
    bool automaticallyChecksForUpdates() const override { return m_automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool value) override { automaticCheckSettings.push_back(value); }
    void checkForUpdates() override { ++checks; }

    // Changes an observed property as the framework would.
    void setCanCheck(bool value)
    {
        m_canCheck = value;
        emit canCheckForUpdatesChanged(value);
    }
    void setAutomaticChecks(bool value)
    {
        m_automaticChecks = value;
        emit automaticallyChecksForUpdatesChanged(value);
    }

    // A reply, acknowledgement or resume whose fate the returned record follows.
    std::pair<UpdateReply, std::shared_ptr<Question>> reply()
    {
        auto question = std::make_shared<Question>();
        return {UpdateReply([question](UpdateChoice choice) { question->answers.push_back(choice); },
                            [question] { ++question->drops; }),
                question};
    }
    std::pair<UpdateAcknowledgement, std::shared_ptr<Question>> acknowledgement()
    {
        auto question = std::make_shared<Question>();
        return {UpdateAcknowledgement([question] { ++question->acknowledgements; }, [question] { ++question->drops; }),
                question};
    }

    // Shortcuts for a report with a fresh question; they give the question's record.
    std::shared_ptr<Question> reportFound(const QString& version, bool userInitiated, bool informationOnly = false,
                                          std::optional<QUrl> page = std::nullopt)
    {
        auto [answer, question] = reply();
        driver.updateFound(UpdateItem{.version = version,
                                      .displayVersion = version,
                                      .informationOnly = informationOnly,
                                      .informationURL = std::move(page)},
                           UpdateCheckState{.userInitiated = userInitiated}, std::move(answer));
        return question;
    }
    std::shared_ptr<Question> reportReady()
    {
        auto [answer, question] = reply();
        driver.readyToInstall(std::move(answer));
        return question;
    }

private:
    bool m_canCheck = true;
    bool m_automaticChecks = true;
};
