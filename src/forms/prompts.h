#pragma once
// The window side of the prompt service (core/prompts.h): message boxes, the standard
// message window and the station message window. The service registers itself when the
// windows library is linked.

#include "core/prompts.h"

#include <functional>

namespace station {

// The window that shows PromptStyle::StationMessage prompts for the real service (the station
// installs its message window here); until one is installed, a plain box with the same
// buttons stands in. An empty function removes it.
void setStationMessageWindow(std::function<PromptAnswer(const Prompt &)> show);

// The service that shows windows.
PromptService &windowPrompts();

} // namespace station
