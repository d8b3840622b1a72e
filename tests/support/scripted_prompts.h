#pragma once
// A prompt service for tests: records every prompt (style, caption, text, font size, sound)
// and answers from a script. Constructing it installs it; destroying it restores the real one.

#include "core/prompts.h"

#include <QQueue>
#include <QVector>

namespace testsupport {

class ScriptedPrompts : public station::PromptService {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Queues the answer to the next prompt. Without a queued answer a prompt gets its
    // natural default: Ok for boxes and windows, Yes for Yes/No, Ok for OK/Cancel.
    void answer(station::PromptAnswer a) { m_answers.enqueue(a); }

    station::PromptAnswer ask(const station::Prompt &prompt) override;

    const QVector<station::Prompt> &prompts() const { return m_prompts; }
    int count() const { return int(m_prompts.size()); }
    // The prompts of one style (e.g. every standard message window shown).
    QVector<station::Prompt> ofStyle(station::PromptStyle style) const;
    int count(station::PromptStyle style) const { return int(ofStyle(style).size()); }
    bool isEmpty() const { return m_prompts.isEmpty(); }
    const station::Prompt &last() const { return m_prompts.last(); }
    // Texts of all prompts, for assertion messages.
    QStringList texts() const;
    void clear() { m_prompts.clear(); m_answers.clear(); }

private:
    QVector<station::Prompt> m_prompts;
    QQueue<station::PromptAnswer> m_answers;
};

} // namespace testsupport
