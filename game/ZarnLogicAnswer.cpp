// The answer field of the game board: building, placing, enabling and locking it, and taking
// the typed text when the player submits.

#include "game/ZarnLogic.h"

#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/StringUtils.h"
#include "game/AnswerBoxImage.h"
#include "game/AnswerInputField.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicRound.h"
#include "game/LogicSubScript.h"
#include "game/QuestionRecord.h"
#include "screens/GameScreen.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <new>

namespace {

const std::wstring DEFINES = L"Defines";
const wchar_t* const ANSWER_SYMBOLS = L"$.-':#&?/";

int Define(const ConfigFile* config, const wchar_t* key) {
    return config ? config->Value(DEFINES, key, L"NoDefault").AsInt() : 0;
}

Color DefineColor(const ConfigFile* config, const wchar_t* r, const wchar_t* g, const wchar_t* b) {
    auto channel = [&](const wchar_t* key) {
        const int v = Define(config, key);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    return Color(channel(r), channel(g), channel(b), 255);
}

// The rounds a leap command skips; 0 for any other text.
int RoundsToLeap(const std::wstring& text) {
    if (text == L"..LEAPRP")
        return 4;
    if (text == L"..LEAP4")
        return 3;
    if (text == L"..LEAP3")
        return 2;
    if (text == L"..LEAP2")
        return 1;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Accessors of the round scripts

int ZarnLogic::GetAnswerCount() {
    return _currentQuestion ? _currentQuestion->GetAnswerCount() : 0;
}

void ZarnLogic::ClearTypedAnswer() {
    _typedAnswer.clear();
}

// ---------------------------------------------------------------------------------------------
// The field

void ZarnLogic::BuildAnswerInput() {
    const ConfigFile* config = _answerBox ? _answerBox->AnimConfig() : nullptr;
    if (!config) {
        DebugVar(-1, L"ZarnLogic::BuildAnswerInput() - no answer box settings, no answer field");
        return;
    }
    Font* font = ConfigFile::GetRegisteredFont(config->Value(DEFINES, L"REGISTERED_FONT", L"NoDefault").AsString());
    _answerInput = new (std::nothrow) AnswerInputField();
    if (!_answerInput)
        return;
    AnimationManager* manager = AnimationManager::Instance();
    if (Cast* cast = manager ? manager->GetCast() : nullptr)
        _answerInput->SetCast(cast);
    _answerInput->Init(font, Define(config, L"MAX_WIDTH"), Define(config, L"MAX_CHARS"));
    _answerInput->SetAllowedSymbols(ANSWER_SYMBOLS);
    _answerInput->Justify(Define(config, L"TEXT_JUSTIFY"), true);
    PositionAnswerInput();
    const Color text = DefineColor(config, L"TEXT_COLOR_R", L"TEXT_COLOR_G", L"TEXT_COLOR_B");
    // SetColorBoth also colours the caret, with full alpha.
    _answerInput->SetColorBoth(text);
    _answerInput->SetShadowColor(
        DefineColor(config, L"TEXT_SHADOW_COLOR_R", L"TEXT_SHADOW_COLOR_G", L"TEXT_SHADOW_COLOR_B"));
    _answerInput->SetShadowDist(Define(config, L"TEXT_SHADOW_DIST"));
    // Every key plays the key click through the logic.
    _answerInput->SetKeyListener(static_cast<KeyListener*>(this));
    // Above the board, but under the fade behind the in-game menu: nothing of the game
    // screen shows through it.
    _answerInput->SetPriority(ZarnMPScript::DIALOG_FADE_PRIORITY, false);
}

void ZarnLogic::PositionAnswerInput() {
    if (!_answerInput)
        return;
    const ConfigFile* config = _answerBox ? _answerBox->AnimConfig() : nullptr;
    int x = Define(config, L"INPUTX");
    int y;
    if (_rushpotRound) {
        y = Define(config, L"INPUTY_RP");
    } else if (_surveyActive) {
        x = Define(config, L"INPUTX_SQ");
        y = Define(config, L"INPUTY_SQ");
    } else {
        y = Define(config, L"INPUTY");
    }
    _answerInput->Move(x, y, true);
}

void ZarnLogic::ShowAnswerInput(int withPass) {
    if (!_answerInput)
        BuildAnswerInput();
    else
        PositionAnswerInput();
    if (_answerBox)
        _answerBox->StartAnimation(_surveyActive ? 1 : 0, false);
    if (_submitButton)
        _submitButton->StartAnimation(0, false);
    if (_noAnswerButton)
        _noAnswerButton->StartAnimation(withPass, false);
    if (withPass != 0)
        LockAnswerInput();
    else
        EnableAnswerInput();
}

bool ZarnLogic::HasAnswerFocus() const {
    GameScreen* screen = GameScreenOf(_app);
    return !screen || screen->HasAnswerFocus();
}

void ZarnLogic::FocusAnswerInput() {
    // The screen's focus first: the field allows typing only while the screen gives it the keys.
    if (GameScreen* screen = GameScreenOf(_app))
        screen->SetAnswerFocus(true);
    else if (_answerInput && _answerEnabled)
        _answerInput->AllowInput(true);
    if (_answerInput) {
        if (_answerEnabled)
            _answerInput->Show();
        _answerInput->SetAlpha(255);
        _answerInput->SetFocus();
    }
}

void ZarnLogic::EnableAnswerInput() {
    ZarnMP::SetChatAllowed(false);
    if (_answerBox) {
        _answerEnabled = true;
        ZarnMatcher* matcher = _app ? _app->_matcher : nullptr;
        // With full chat the player may be typing a chat line: the focus stays where it is.
        if (!matcher || !matcher->_room.fullchat || HasAnswerFocus())
            FocusAnswerInput();
        // Decided after the focus moved: the field that takes the keys is always drawn.
        if (_answerInput && HasAnswerFocus())
            _answerInput->Show();
    }
    if (TheBot && TheBot->IsActive() && !_surveyActive && _rushpotRound)
        TheBot->ResetAnswer();
    if (_submitButton)
        _submitButton->SetEnabled(true);
    if (_noAnswerButton && !_noPass)
        _noAnswerButton->SetEnabled(true);
}

void ZarnLogic::LockAnswerInput() {
    _answerEnabled = false;
    if (_answerInput)
        _answerInput->AllowInput(false);
    if (_submitButton)
        _submitButton->SetEnabled(false);
    if (_noAnswerButton)
        _noAnswerButton->SetEnabled(false);
}

void ZarnLogic::ClearAnswerText() {
    if (!_answerBox)
        return;
    _typedAnswer.clear();
    if (!_answerInput)
        return;
    _answerInput->Clear();
    _answerInput->SetAlpha(255);
    _answerInput->Hide();
}

void ZarnLogic::ResetAnswerInput() {
    if (!_answerBox)
        return;
    LockAnswerInput();
    ClearAnswerText();
    _answerBox->ChangeState(100, 750);
}

void ZarnLogic::HideAnswerButtons() {
    if (_submitButton)
        _submitButton->ChangeState(100);
    if (_noAnswerButton)
        _noAnswerButton->ChangeState(100);
    if (!_rushpotRound)
        ZarnMP::SetChatAllowed(true);
    ResetAnswerInput();
}

// ---------------------------------------------------------------------------------------------
// Submitting and passing

void ZarnLogic::SubmitAnswer() {
    DebugVar(0, L"ZarnLogic::SubmitAnswer()");
    const std::wstring text = _answerInput ? _answerInput->GetText() : std::wstring();
    if (StringUtils::Trim(text).empty()) {
        Sound::Play(L"AU_SUBMIT_ANSWER_INCORRECT");
        DebugVar(0, L"   ... answer size < 1");
        return;
    }

    // Operator commands, never sent; with them off such a text is an answer like any other.
    if (ZarnMP::OperatorCommandsEnabled() && text.compare(0, 2, L"..") == 0) {
        ZarnMPScript* script = _app ? _app->GetScript() : nullptr;
        const int leap = RoundsToLeap(text);
        if (text == L"..ZLISTON" || text == L"..ZLISTOFF") {
            if (script)
                script->_questionDump = text == L"..ZLISTON";
        } else if (text == L"..ZKYON" || text == L"..ZKYOFF") {
            if (script)
                script->_showQuestionId = text == L"..ZKYON";
        } else if (_round == 1 && leap > 0) {
            // Only a real leap ends the round: a stray "..." must not cost the player it.
            if (_countdown)
                _countdown->ChangeState(100);
            if (GetState() == PLAY_ROUND_STATE)
                if (auto* round = dynamic_cast<LogicRound*>(_subScript))
                    round->ClearAnswerDisplays(true, true);
            _roundIndex = _round = leap;
            for (int i = 0; i < leap; ++i)
                if (_app && _app->_matcher)
                    _app->_matcher->SendAdvanceRound();
            ChangeState(FINISH_ROUND_STATE);
        }
        Sound::Play(L"AU_RUSH_POT_5X3");
        ClearAnswerText();
        return;
    }

    const int subState = _subScript ? _subScript->GetState() : -1;
    const bool rushpot = _rushpotRound && _subScript;
    const bool playRound = PlayRoundRunning() && (subState == 20 || subState == 31);
    const bool survey = _surveyActive && _subScript;
    if (!rushpot && !playRound && !survey) {
        // Nothing takes it: nothing stays pending (a kept answer would also silence the
        // countdown's expiry), and the field stays as the state has it.
        DebugVar(0, L"   ... Unhandled state:  %d (subscript %d)", GetState(), subState);
        return;
    }
    LockAnswerInput();
    _typedAnswer = text;
    if (rushpot) {
        DebugVar(0, L"   ... calling Rushpot subscript's VerifyAnswer");
        _subScript->VerifyAnswer();
    } else if (playRound) {
        DebugVar(0, L"   ... advancing Play Round subscript to TEST_ANSWER_STATE");
        _subScript->ChangeState(21);
    } else {
        DebugVar(0, L"   ... advancing Logic Survey subscript to PROCESS_ANSWER_STATE");
        _subScript->ChangeState(10);
    }
}

bool ZarnLogic::PlayRoundRunning() const {
    // "apf" may move the logic on to wait for the round's own end while the player answers.
    return _subScript && (GetState() == PLAY_ROUND_STATE || GetState() == ONE_CUE_STATE);
}

void ZarnLogic::PassPressed() {
    if (!_subScript)
        return;
    if ((PlayRoundRunning() && _subScript->GetState() == 20) || GetState() == RUSHPOT_STATE)
        _subScript->PassAnswer();
}
