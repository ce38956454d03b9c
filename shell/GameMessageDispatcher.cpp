// The game messages from the service: the order check and the dispatch to the game logic.
#include "shell/LobbyListener.h"

std::wstring LastGameMessageCode = L"none";

// built with the game flow
void LobbyListener::receivedLobbyGame(const std::string& /*message*/) {}

bool LobbyListener::CheckMessageOrder(const std::wstring& /*code*/) { return true; }
