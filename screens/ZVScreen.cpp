/*
 * Gives screens a default background and logs EnableChat calls that reach this base.
 */
#include "screens/ZVScreen.h"

ZVScreen::ZVScreen() { _backgroundImage = L"img_lobbybackground"; }
ZVScreen::~ZVScreen() = default;

void ZVScreen::EnableChat(bool /*on*/) { Debug::DebugVar(1, L"pure virtual ZVScreen::EnableChat() called"); }
