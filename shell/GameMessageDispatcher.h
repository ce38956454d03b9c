#pragma once
// The chat lines the game-message dispatcher builds itself.

#include <string>

// "lr": a player asks to lock (or, while the room is locked, unlock) the room.
std::wstring LockRequestText(const std::wstring& player, const std::wstring& needed, bool roomLocked);
// "bp": a vote to boot a player.
std::wstring BootVoteText(const std::wstring& player, const std::wstring& needed);
