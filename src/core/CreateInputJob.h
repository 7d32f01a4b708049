#pragma once

#include "core/InputContext.h"
#include "core/InputOutput.h"
#include "core/PreferencesResource.h"

#include <QStringList>
#include <QUuid>

#include <optional>

// The request that creates one voice input: typed or selected text, or a recording sent as the
// multipart part named by `input.part`.
struct CreateInputJob
{
    struct Source
    {
        QString kind;
        std::optional<QString> text;
        std::optional<QString> part;

        static Source fromText(QString text) { return {QStringLiteral("text"), std::move(text), std::nullopt}; }
        static Source audio() { return {QStringLiteral("audio"), std::nullopt, QStringLiteral("audio")}; }

        bool operator==(const Source&) const = default;
        static Source decode(const InputJsonReader& reader);
        void encode(InputJsonWriter& writer) const;
    };

    struct Client
    {
        QString platform = QStringLiteral("ios");
        QString surface = QStringLiteral("keyboard");
        QString version = QStringLiteral("1");

        bool operator==(const Client&) const = default;
        static Client decode(const InputJsonReader& reader);
        void encode(InputJsonWriter& writer) const;
    };

    QUuid clientRequestId;
    Source input;
    InputOutput output;
    QStringList inputLanguageHints;
    InputContext context;
    Client client;

    CreateInputJob() = default;
    // A text given (even empty) makes a text source; none makes an audio source.
    CreateInputJob(const QUuid& clientRequestId, const std::optional<QString>& text,
                   const PreferencesResource& preferences, const InputContext& context);

    bool operator==(const CreateInputJob&) const = default;

    static CreateInputJob decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
