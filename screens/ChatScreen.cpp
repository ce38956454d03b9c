#include "screens/ChatScreen.h"

ChatScreen::ChatScreen() = default;
ChatScreen::~ChatScreen() = default;

// built with the screens
void ChatScreen::ButtonClicked(int /*id*/, int /*value*/) {}
