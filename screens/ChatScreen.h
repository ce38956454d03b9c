#pragma once
// A screen with a chat panel, a chat input and a send button.

#include "screens/ZVScreen.h"

class ChatScreen : public ZVScreen {
public:
    ChatScreen();
    ~ChatScreen() override;

    int GetScreenType() override { return 3; }
    void ButtonClicked(int id, int value) override;
    virtual void ChatScreenHook() {}
};
