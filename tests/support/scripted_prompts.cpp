/*
 * Replaces the prompt service while the object lives: it installs itself on construction and
 * installs nullptr on destruction. ask records every prompt first, then answers from the queue in
 * the order the answers were queued.
 */
#include "support/scripted_prompts.h"

namespace testsupport {

ScriptedPrompts::ScriptedPrompts()
{
    station::PromptService::install(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    station::PromptService::install(nullptr);
}

station::PromptAnswer ScriptedPrompts::ask(const station::Prompt &prompt)
{
    m_prompts.append(prompt);
    // Once the queue is empty, YesNo prompts get Yes and every other style gets Ok.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    switch (prompt.style) {
    case station::PromptStyle::YesNo:
        return station::PromptAnswer::Yes;
    default:
        return station::PromptAnswer::Ok;
    }
}

QVector<station::Prompt> ScriptedPrompts::ofStyle(station::PromptStyle style) const
{
    QVector<station::Prompt> out;
    for (const auto &p : m_prompts)
        if (p.style == style)
            out << p;
    return out;
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const auto &p : m_prompts)
        out << p.text;
    return out;
}

} // namespace testsupport
