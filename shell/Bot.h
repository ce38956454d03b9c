#pragma once
// The built-in test player: a script beside the main script that holds its settings
// (section "bot" of the framework configuration) and counters. Its state step is empty;
// only its "active" setting changes anything elsewhere (the answer reset in the bonus round).

#include "framework/app/Script.h"

#include <string>

class ConfigFile;

class Bot : public Script {
public:
    Bot();
    ~Bot() override;

    void DoState(int state) override;
    // Reads section "bot" of the file whatever section is named, resets the answer and
    // takes the animation manager's game time.
    void Activate(ConfigFile* config, const std::wstring& section);
    void SetPhase(int phase) { _phase = phase; }
    int GetPhase() const { return _phase; }
    void ResetAnswer();
    bool IsActive() const { return _active; }
    // The room-select screen's tick and the answer input's enabling tell the Bot; it does
    // nothing with either.
    void Notify() {}

    bool _active = false;
    int _answers = 0;
    bool _chat = false;
    int _answer = 0;
    int _answerCount = 0;
    int _phase = 1;
    int _rooms = 0;
    int _startAnswer = 0;
};

// Made by the application's start-up, deleted by main.
extern Bot* TheBot;
