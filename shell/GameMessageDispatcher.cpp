// The game messages from the service: the order check and the dispatch to the game logic.
#include "shell/GameMessageDispatcher.h"

#include "framework/core/StringUtils.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "screens/ZVScreen.h"
#include "shell/LobbyListener.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <vector>

// Turns a game message, a text of fields separated by tildes, into a call on the game logic, the
// main script, the matcher or the game screen. receivedLobbyGame splits the text, lets
// CheckMessageOrder compare its code with the last tracked one kept here, and then Dispatch picks
// the branch by the first field. The order check only logs: its result is not used, so a message
// out of order is still dispatched.
std::wstring LastGameMessageCode = L"none";

// The count is shown as received and read as a number just for the plural: "2" for an unlocked
// room ends in "wants to lock the room. Need 2 more requests.", while "1" ends in "request."
std::wstring LockRequestText(const std::wstring& player, const std::wstring& needed, bool roomLocked) {
    const std::wstring verb = roomLocked ? L"unlock" : L"lock";
    const std::wstring ending = ZarnLogic::FieldToInt(needed) > 1 ? L"s." : L".";
    return NameBeforeAt(player) + L" wants to " + verb + L" the room. Need " + needed + L" more request" +
           ending;
}

std::wstring BootVoteText(const std::wstring& player, const std::wstring& needed) {
    const std::wstring plural = ZarnLogic::FieldToInt(needed) > 1 ? L"s" : L"";
    return L"Boot request for " + NameBeforeAt(player) + L". " + needed + L" more vote" + plural +
           L" needed.";
}

namespace {

// Fields after the code that a code reads itself; a shorter message is logged and skipped.
bool HasFields(const std::vector<std::wstring>& fields, std::size_t needed) {
    // Field 0 is the code itself, so the size must exceed the needed count: "ra" reads up to
    // fields[3], asks for 3 and passes with four fields.
    if (fields.size() > needed)
        return true;
    Debug::DebugVar(-1, L"Game message %s has %d fields after its code, %d needed: skipped",
                    fields[0].c_str(), static_cast<int>(fields.size()) - 1, static_cast<int>(needed));
    return false;
}

void Dispatch(ZarnMP* app, ZarnMPScript* script, ZarnLogic* logic, const std::vector<std::wstring>& fields,
              const std::wstring& whole) {
    const std::wstring& code = fields[0];
    // May be null, so the branches that use it test it; the caller has already checked the logic
    // and, through it, the script.
    ZarnMatcher* matcher = app->_matcher;
    GameScreen* screen = &script->_gameScreen;

    // Codes are compared whole. The empty branches (wa, st, stf, sts, lrf) accept a message
    // without acting on it, and an unknown code falls through the chain just as quietly.
    if (code == L"m") {
        logic->ReceiveMode(fields);
    } else if (code == L"tf") {
        Debug::DebugVar(0, L"Received tf~, heading back to team lobby");
        script->ChangeState(116);
    } else if (code == L"q") {
        script->CloseStartGameDialog();
        logic->ReceiveQuestion(whole);
    } else if (code == L"sq") {
        logic->ReceiveSurveyQuestion(whole);
    } else if (code == L"wa") {
    } else if (code == L"ra") {
        if (HasFields(fields, 3))
            logic->ReceiveRightAnswer(fields[1], fields[2], fields[3]);
    } else if (code == L"pf") {
        logic->SetPlayerFinished(fields);
    } else if (code == L"apf") {
        logic->ReceiveAllPlayersFinished(fields);
    } else if (code == L"ro") {
        logic->ReceiveRoundOver(fields);
    } else if (code == L"go") {
        logic->ReceiveGameOver(fields);
    } else if (code == L"rp") {
        logic->ReceiveRoundProgress(fields);
    } else if (code == L"rps") {
        logic->ReceiveRushpotScores(fields);
    } else if (code == L"rtg") {
        logic->ReceiveRatings(fields);
    } else if (code == L"ing") {
        logic->ReceiveInGame(fields);
    } else if (code == L"st" || code == L"stf" || code == L"sts") {
    } else if (code == L"lr") {
        // Without a matcher the room counts as unlocked, so the line says "lock".
        if (HasFields(fields, 2))
            screen->AddSystemText(LockRequestText(fields[1], fields[2], matcher && matcher->IsRoomLocked()),
                                  21);
    } else if (code == L"lrf") {
    } else if (code == L"lrs") {
        if (matcher)
            matcher->ToggleRoomLock();
    } else if (code == L"bp") {
        if (HasFields(fields, 2))
            screen->AddSystemText(BootVoteText(fields[1], fields[2]), 22);
    } else if (code == L"bpf") {
        if (matcher && HasFields(fields, 1))
            matcher->ShowBootRefused(ZarnLogic::FieldToInt(fields[1]));
    } else if (code == L"bps") {
        if (matcher && HasFields(fields, 1))
            matcher->ShowBooted(fields[1]);
    } else if (code == L"tq") {
        logic->SetTestQuestion(whole);
    } else if (code == L"awd") {
        logic->ReceiveAward(fields);
    }
}

} // namespace

void LobbyListener::receivedLobbyGame(const std::string& message) {
    // An empty text carries no code at all.
    if (message.empty())
        return;
    const std::wstring whole = S2WS(message);
    std::vector<std::wstring> fields;
    StringUtils::SplitString(whole, L"~", fields, false);
    if (fields.empty())
        return;
    // Runs before the checks for the application and logic, so the order record advances even when
    // nothing can take the message.
    CheckMessageOrder(fields[0]);

    ZarnMP* app = TheApp();
    ZarnMPScript* script = app ? app->_script : nullptr;
    ZarnLogic* logic = script ? script->_logic : nullptr;
    if (!logic)
        return;
    Dispatch(app, script, logic, fields, whole);
    // Read after the dispatch, so the refresh goes to the screen that is current by then.
    if (ZVScreen* screen = CurrentScreen)
        screen->RefreshLists();
}

bool LobbyListener::CheckMessageOrder(const std::wstring& code) {
    const std::wstring previous = LastGameMessageCode;
    const wchar_t* allowed = nullptr;
    if (code == L"m")
        allowed = L"none";
    else if (code == L"q")
        allowed = L"m ro q";
    else if (code == L"ro")
        allowed = L"apf q";
    else if (code == L"apf")
        allowed = L"m q";
    else
        return true;
    // Recorded even when the order is wrong, so the next message is judged against this one. Codes
    // outside the four tracked ones returned above and leave the record alone.
    LastGameMessageCode = code;
    // The list of permitted predecessors is searched as plain text, which works because no tracked
    // code is part of another. A "ro" after "q" is found in "apf q" and passes; a "ro" after "m"
    // is not and gets logged.
    if (std::wstring(allowed).find(previous) != std::wstring::npos)
        return true;
    DebugVar(0, L"Received a %s message unexpectedly after a %s message", code.c_str(), previous.c_str());
    return false;
}
