// The game board's cast and the question word layout.
#include "game/ZarnLogic.h"

void ZarnLogic::InitAnims() {}
void ZarnLogic::DeleteAnims() {}
void ZarnLogic::InitQuestionWordLayout() {}
void ZarnLogic::ShowQuestionWords() {}
