#include "game/AnswerInputField.h"

#include <cwctype>

AnswerInputField::AnswerInputField() {
    SetName(L"AnswerInputField");
    SetUpperCase(true);
}
AnswerInputField::~AnswerInputField() = default;

void AnswerInputField::TransformText(std::wstring& text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
}
