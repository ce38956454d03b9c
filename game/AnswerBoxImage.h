#pragma once
// The image behind the answer field: a press on it goes to the answer field.

#include "framework/cast/CastMemberImage.h"

class AnswerInputField;

class AnswerBoxImage : public CastMemberImage {
public:
    AnswerBoxImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                   RemoveListener* removeListener);
    ~AnswerBoxImage() override;
    bool MouseDown(int x, int y, int button) override;
    // The field the presses go to (not owned).
    void SetAnswerField(AnswerInputField* field) { _field = field; }

protected:
    AnswerInputField* _field = nullptr;
};
