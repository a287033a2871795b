#pragma once
// A notice about a local device failure, titled "错误" with one OK button. Posted to
// the GUI thread: the engine's event thread returns at once and keeps delivering
// the events that follow while the student reads it.

#include <string>

void postEngineNotice(const std::string &text);
