#pragma once
// A game's course on the test world: the mode message, a question round played to its end,
// the summary and the round's close, each through the server's messages and the player's
// field and buttons, every frame through the world's frame step.

#include "tests/support/GameWorld.h"

#include "framework/cast/CastMemberDialog.h"
#include "game/LogicRound.h"
#include "game/LogicScoreSummary.h"

#include <gtest/gtest.h>

#include <string>

namespace gameworld {

// The play round's state, -1 when the running script is another one.
inline int RoundState(GameWorld& w) {
    auto* round = w.ScriptAs<LogicRound>();
    return round ? round->GetState() : -1;
}

// The mode message of a game about to start (team play is the lobby's); the logic then
// waits for a question, in team play with the start dialog up (the question closes it).
inline bool StartGame(GameWorld& w) {
    w.Run(100);
    w.Deliver(L"m~0~0~0~0~0~0~0~0~0~0~0");
    return w.RunUntil(
        [&] {
            Cast* cast = w.MainScript().GetCast();
            CastMemberDialog* dialog = cast ? cast->GetDialog() : nullptr;
            return w.LogicState() == ZarnLogic::WAIT_FOR_QUESTION_STATE ||
                   (w.LogicState() == ZarnLogic::START_GAME_STATE && dialog && dialog->GetID() == 119);
        },
        10000);
}

// A round's question; true once the player can answer it.
inline bool AskQuestion(GameWorld& w, const std::wstring& message) {
    w.Deliver(message);
    return w.RunUntil([&] { return RoundState(w) == LogicRound::ANSWERING; }, 120000);
}

// The player's answer, then the frames until the round takes answers again or has ended.
inline bool AnswerAndWait(GameWorld& w, const std::wstring& text) {
    w.Answer(text);
    return w.RunUntil(
        [&] {
            const int s = RoundState(w);
            return s == LogicRound::ANSWERING || s == LogicRound::END || s == -1;
        },
        60000);
}

// Passes until the round has ended (three strikes at most).
inline bool PassToEnd(GameWorld& w) {
    for (int i = 0; i < 3 && RoundState(w) == LogicRound::ANSWERING; ++i) {
        w.RunUntil([&] { return w.Logic()->GetPassButton()->IsEnabled(); }, 5000);
        w.PressPass();
        w.RunUntil(
            [&] {
                const int s = RoundState(w);
                return s == LogicRound::ANSWERING || s == LogicRound::END;
            },
            60000);
    }
    return w.RunUntil([&] { return w.LogicState() == ZarnLogic::ONE_CUE_STATE; }, 20000);
}

// "apf": the summary runs to its end; the frames stop while it runs when `during` says so.
inline bool RunSummary(GameWorld& w, const std::function<bool()>& during = nullptr) {
    w.Deliver(L"apf~");
    return w.RunUntil(
        [&] { return (during && during()) || w.LogicState() == ZarnLogic::FINISH_ROUND_STATE; }, 600000);
}

// "ro": the round is over; the logic waits for the next question (rounds 1 to 3).
inline bool CloseRound(GameWorld& w) {
    w.Deliver(L"ro~0~0");
    return w.RunUntil([&] { return w.LogicState() == ZarnLogic::WAIT_FOR_QUESTION_STATE; }, 10000);
}

} // namespace gameworld
