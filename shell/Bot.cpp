#include "shell/Bot.h"

Bot* TheBot = nullptr;

Bot::Bot() { SetName(L"Bot"); }
Bot::~Bot() = default;

void Bot::DoState(int /*state*/) {}

// built with the periphery
void Bot::Activate(ConfigFile* /*config*/, const std::wstring& /*section*/) { ResetAnswer(); }

void Bot::ResetAnswer() {
    _answer = _startAnswer;
    _answerCount = 0;
}
