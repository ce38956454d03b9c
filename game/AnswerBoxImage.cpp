#include "game/AnswerBoxImage.h"

#include "game/AnswerInputField.h"

AnswerBoxImage::AnswerBoxImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                               RemoveListener* removeListener)
    : CastMemberImage(configPath, config, cueListener, removeListener) {
    AllowInput(true);
}
AnswerBoxImage::~AnswerBoxImage() = default;

bool AnswerBoxImage::MouseDown(int x, int y, int button) {
    if (_field)
        _field->OnMouseDown(x, y, button);
    return true;
}
