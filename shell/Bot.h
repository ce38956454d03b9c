#pragma once
// The built-in test player: holds its settings and counters; only its "active" setting
// changes anything elsewhere.

#include "framework/app/Script.h"

#include <string>

class ConfigFile;

class Bot : public Script {
public:
    Bot();
    ~Bot() override;

    void DoState(int state) override;
    void Activate(ConfigFile* config, const std::wstring& section);
    void SetPhase(int phase) { _phase = phase; }
    void ResetAnswer();
    bool IsActive() const { return _active; }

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
