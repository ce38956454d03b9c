#pragma once
// The answer field: a text input that upper-cases what is typed.

#include "framework/cast/CastMemberTextInput.h"

class AnswerInputField : public CastMemberTextInput {
public:
    AnswerInputField();
    ~AnswerInputField() override;
    void TransformText(std::wstring& text) override;
};
