/*
 * Decides which input the answer field takes itself and which goes to the game. Presses and the
 * permission to type depend on the game logic, Tab and the Enter keys go to the game screen, and
 * other keys reach the text-input base. Script and logic are looked up at each call, since either
 * may be null.
 */
#include "game/AnswerInputField.h"

#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

namespace {

ZarnMPScript* MainScript() {
    ZarnMP* app = TheApp();
    return app ? app->GetScript() : nullptr;
}

} // namespace

AnswerInputField::AnswerInputField() {
    SetName(L"AnswerInputField");
    SetUpperCase(true);
}
AnswerInputField::~AnswerInputField() = default;

void AnswerInputField::OnMouseDown(int /*x*/, int /*y*/, int /*button*/) {
    ZarnMPScript* script = MainScript();
    ZarnLogic* logic = script ? script->GetLogic() : nullptr;
    // Only the field the logic holds at this moment goes through its focus handling; any other
    // instance takes the keyboard focus itself.
    if (logic && logic->_answerInput == this)
        logic->FocusAnswerInput();
    else
        SetFocus();
}

bool AnswerInputField::KeyDown(int key, int mods, wchar_t character, bool down) {
    if (key == KEY_TAB || key == KEY_RETURN || key == KEY_KP_ENTER) {
        ZarnMPScript* script = MainScript();
        if (script)
            script->GetGameScreen()->KeyPressed(key, mods);
        // Handled even without a script, so these keys never reach the text.
        return true;
    }
    // The keypad period has its own key code, so it is passed on as 46, the ASCII code of the full
    // stop.
    if (key == KEY_KP_PERIOD)
        return CastMemberTextInput::KeyDown(46, mods, L'.', down);
    return CastMemberTextInput::KeyDown(key, mods, character, down);
}

bool AnswerInputField::AllowInput() const { return CastMemberTextInput::AllowInput(); }

void AnswerInputField::AllowInput(bool allow) {
    ZarnMPScript* script = MainScript();
    ZarnLogic* logic = script ? script->GetLogic() : nullptr;
    const bool answerFocus = !logic || logic->HasAnswerFocus();
    if (allow && answerFocus) {
        Blink(65535);
        CastMemberTextInput::AllowInput(true);
    } else {
        StopBlinking();
        HideAfterBlink(true);
        CastMemberTextInput::AllowInput(false);
    }
}

void AnswerInputField::TransformText(std::wstring& text) {
    // The base upper-cases the Latin-1 letters as well as a to z.
    SetUpperCase(true);
    CastMemberTextInput::TransformText(text);
}
