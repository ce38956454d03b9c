#pragma once
// The answer field: a text input that upper-cases what is typed and leaves Tab and Enter to
// the game screen.

#include "framework/cast/CastMemberTextInput.h"

class AnswerInputField : public CastMemberTextInput {
public:
    AnswerInputField();
    ~AnswerInputField() override;

    // Moves the keyboard focus to the field without placing the caret.
    void OnMouseDown(int x, int y, int button) override;
    bool KeyDown(int key, int mods, wchar_t character, bool down) override;
    bool AllowInput() const override;
    // Typing is taken only while the game screen's focus is on the answer, never on the chat.
    void AllowInput(bool allow) override;
    void TransformText(std::wstring& text) override;

    static constexpr int KEY_TAB = 9;
    static constexpr int KEY_RETURN = 13;
    static constexpr int KEY_KP_PERIOD = 266;
    static constexpr int KEY_KP_ENTER = 271;
};
