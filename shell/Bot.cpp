// The test player.
#include "shell/Bot.h"

#include "framework/cast/AnimationManager.h"
#include "framework/config/ConfigFile.h"

// Loads the test player's settings from one fixed section, or sets fixed defaults when there is no
// file, and rewinds its answer state.
Bot* TheBot = nullptr;

Bot::Bot() : Script(nullptr) {
    SetName(L"Bot");
}
Bot::~Bot() = default;

void Bot::DoState(int /*state*/) {}

void Bot::Activate(ConfigFile* config, const std::wstring& /*section*/) {
    const std::wstring section = L"bot";
    if (config) {
        _active = config->Value(section, L"active", L"0").AsBool();
        _answers = config->Value(section, L"answers", L"1").AsInt();
        _rooms = config->Value(section, L"rooms", L"0").AsInt();
        _chat = config->Value(section, L"chat", L"0").AsBool();
        _startAnswer = config->Value(section, L"start_answer", L"0").AsInt();
    } else {
        _active = false;
        _answers = 1;
        _rooms = 0;
        _chat = false;
        _startAnswer = 0;
    }
    // Has to follow the settings: the reset copies the start answer just read, so start_answer 3
    // makes the current answer 3 and the count 0.
    ResetAnswer();
    DebugVar(0, L"Bot::Activate %d", _active ? 1 : 0);
    if (AnimationManager* manager = AnimationManager::Instance())
        SetGameTime(manager->GetGameTime());
}

void Bot::ResetAnswer() {
    _answer = _startAnswer;
    _answerCount = 0;
}
