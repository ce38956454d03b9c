#pragma once
// What the game board's composite widgets (countdown, game score, round score, name label)
// share: reading their tuning from their own animation file, the end of a move, taking a
// child member down, and the three-digit score display.

#include "framework/config/ConfigFile.h"

#include <string>

class CastMember;
class CastMemberImage;

namespace board {

// [Defines] key of the member's own animation file, default "NoDefault" (the file must
// supply it); a member without a file answers the same as a missing key would.
MultiType Define(const CastMemberImage* member, const wchar_t* key);
// Same, with a number default.
MultiType Define(const CastMemberImage* member, const wchar_t* key, double def);
int DefineInt(const CastMemberImage* member, const wchar_t* key);
Color DefineColor(const CastMemberImage* member, const wchar_t* r, const wchar_t* g, const wchar_t* b);

// The widget's own OnMove with its final position, so the children take it, then the
// framework's MoveEnded.
void FollowMoveEnded(CastMember* widget);

// Removes the child from whatever cast holds it and deletes it (a child in no cast is
// deleted); the pointer becomes null. A null child is skipped.
void DeleteMember(CastMember* member);
template <typename T> void DeleteChild(T*& child) {
    CastMember* c = child;
    child = nullptr;
    DeleteMember(c);
}

// The scores shown: 0 to 999.
constexpr int MAX_SCORE_SHOWN = 999;
int ClampScore(int score);

// Draws a score on three digit images that all stand at the widget's position; the frame
// row is the digit's place: 0 ones and 1 tens below 100 (hundreds hidden), 2 ones, 3 tens
// and 4 hundreds from 100 on. Missing digits are skipped.
void ShowScore(CastMemberImage* hundreds, CastMemberImage* tens, CastMemberImage* ones, int score);

} // namespace board
