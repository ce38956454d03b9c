/*
 * Helpers for the board's widgets: they read tuning values from a member's own animation file,
 * hand a final position down to the children, take a child out and draw a score. They keep no
 * state between calls, and each one that is given a member or image accepts null.
 */
#include "game/BoardWidget.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"

#include <algorithm>

namespace board {

namespace {
const std::wstring DEFINES = L"Defines";
} // namespace

MultiType Define(const CastMemberImage* member, const wchar_t* key) {
    const ConfigFile* config = member ? member->AnimConfig() : nullptr;
    if (!config) {
        Debug::DebugVar(-1, L"Board widget without an animation file: key %s", key);
        return MultiType(std::wstring(L"NoDefault"));
    }
    return config->Value(DEFINES, key, L"NoDefault");
}

MultiType Define(const CastMemberImage* member, const wchar_t* key, double def) {
    const ConfigFile* config = member ? member->AnimConfig() : nullptr;
    return config ? config->Value(DEFINES, key, def) : MultiType(def);
}

int DefineInt(const CastMemberImage* member, const wchar_t* key) {
    return Define(member, key).AsInt();
}

Color DefineColor(const CastMemberImage* member, const wchar_t* r, const wchar_t* g, const wchar_t* b) {
    // Tuning values outside 0 to 255 are pulled into a channel's range.
    auto channel = [&](const wchar_t* key) { return std::clamp(DefineInt(member, key), 0, 255); };
    return Color(channel(r), channel(g), channel(b), 255);
}

void FollowMoveEnded(CastMember* widget) {
    if (!widget)
        return;
    widget->OnMove(widget->GetX(), widget->GetY(), false);
}

void DeleteMember(CastMember* member) {
    if (!member)
        return;
    if (member->GetCast())
        Cast::SafeDelete(member);
    else
        delete member;
}

int ClampScore(int score) {
    return std::clamp(score, 0, MAX_SCORE_SHOWN);
}

void ShowScore(CastMemberImage* hundreds, CastMemberImage* tens, CastMemberImage* ones, int score) {
    // 345 draws frame 5 in row 2, 4 in row 3 and 3 in row 4; 7 draws 7 in row 0 and a leading 0 in
    // row 1, with the hundreds hidden. 1200 is drawn as 999.
    const int s = ClampScore(score);
    const bool three = s >= 100;
    if (ones)
        ones->SetFrame(s % 10, three ? 2 : 0);
    if (tens)
        tens->SetFrame((s % 100) / 10, three ? 3 : 1);
    if (hundreds) {
        if (three) {
            hundreds->SetFrame(s / 100, 4);
            hundreds->Show();
        } else {
            hundreds->Hide();
        }
    }
}

} // namespace board
