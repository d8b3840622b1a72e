#pragma once
// The messages of order search, product entry and the lots, through the prompt service: the
// station message window with only "&OK" (or a question with "&Sim" and "&Não") and the
// standard message window.

#include "core/prompts.h"

namespace station {

inline void mensagemEstacao(const QString &texto, int tamanhoFonte)
{
    Prompt p;
    p.style = PromptStyle::StationMessage;
    p.text = texto;
    p.fontSize = tamanhoFonte;
    p.sound = true;
    p.buttons = QStringList{QStringLiteral("&OK")};
    askPrompt(p);
}

// "&Sim" / "&Não": true for "&Sim".
inline bool perguntaEstacao(const QString &texto, int tamanhoFonte)
{
    Prompt p;
    p.style = PromptStyle::StationMessage;
    p.text = texto;
    p.fontSize = tamanhoFonte;
    p.sound = true;
    p.buttons = QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")};
    const PromptAnswer a = askPrompt(p);
    return a == PromptAnswer::Yes || a == PromptAnswer::Ok;
}

} // namespace station
