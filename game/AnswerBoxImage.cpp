#include "game/AnswerBoxImage.h"

#include "game/AnswerInputField.h"
#include "game/ZarnLogic.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

AnswerBoxImage::AnswerBoxImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                               RemoveListener* removeListener)
    : CastMemberImage(configPath, config, cueListener, removeListener) {
    AllowInput(true);
}
AnswerBoxImage::~AnswerBoxImage() = default;

bool AnswerBoxImage::MouseDown(int x, int y, int button) {
    // Looked up at the press: the logic builds, rebuilds and drops its field on its own.
    ZarnMP* app = TheApp();
    ZarnMPScript* script = app ? app->GetScript() : nullptr;
    ZarnLogic* logic = script ? script->GetLogic() : nullptr;
    if (logic && logic->_answerInput)
        logic->_answerInput->OnMouseDown(x, y, button);
    return true;
}
