/*
 * Carries the player's side of the talk with the matcher server and shows some of its results on
 * the game screen and in script dialogs. EnterRoom builds the connection in _comm and Login signs
 * in on it; while _comm is empty, requests do nothing. Requests run through Guarded, which turns a
 * networking exception into the _lost flag and message instead of passing it to the caller.
 * In-game messages are short texts made of a tag and fields split by "~", and SendGame tells its
 * callers whether one went out, so that activity time, roster marks or sounds follow only a
 * successful send.
 */
#include "shell/ZarnMatcher.h"

#include "comm/MatcherOrvoComm.h"
#include "comm/OrvoCommSingleSocket.h"
#include "comm/WirloException.h"
#include "framework/audio/Sound.h"
#include "framework/core/Clock.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRecord.h"
#include "shell/LobbyListener.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

void ShowOnGameScreen(const std::wstring& text, int color) {
    if (GameScreen* screen = GameScreenOf(TheApp()))
        screen->AddSystemText(text, color);
}

// Changes A to Z only, so "Bob@Site" becomes "bob@site" while an accented capital stays as it is.
std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// Ends only if the replacement does not contain the searched text: turning "&" into "&amp;" would
// loop for ever, as would an empty search text.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // From the start each time: no replacement can make another one.
    for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from))
        text.replace(at, from.size(), to);
}

} // namespace

// Idle time counts from construction, so a player who never answers still becomes inactive.
ZarnMatcher::ZarnMatcher() : _lastActivity(fw::Ticks()) { SetName(L"ZarnMatcher"); }

// Defined here, where MatcherOrvoComm is a complete type, as the unique_ptr needs for its delete.
ZarnMatcher::~ZarnMatcher() = default;

// Catches WirloException only; anything else reaches the caller. The connection is kept after a
// failure, so later requests are still tried, and callers that must know the outcome need a flag
// of their own, as in SendGame.
template <typename F> void ZarnMatcher::Guarded(const wchar_t* what, F&& request) {
    if (!_comm)
        return;
    try {
        request();
    } catch (const WirloException& e) {
        // The exception's text may be null, which must not reach the log or _lostMessage.
        const char* message = e._message ? e._message : "";
        DebugVar(0, L"ZarnMatcher::%s() - networking exception caught: %S", what, message);
        _lost = true;
        _lostMessage = message;
    }
}

void ZarnMatcher::EnterRoom(const std::wstring& host, LobbyListener* listener, const RoomInfo& room) {
    ZarnMP* app = TheApp();
    // In minutes. Without an application or config it is 0, which switches the inactivity check
    // off.
    _inactivityLimit = (app && app->_config) ? app->_config->Value(L"net", L"inactivitylimit", L"NoDefault").AsInt() : 0;
    _room = room;
    DebugVar(0, L"Entering Room %s", room.name.c_str());
    _host = host;
    // The old connection goes before the new one is made, and its loss is forgotten, so _lost only
    // speaks of the room now being entered.
    _comm.reset();
    _lost = false;
    _lostMessage.clear();
    // The connect runs inside the frame that joins: the window stays drawn while it waits.
    OrvoCommSingleSocket::SetConnectWait(
        (app && app->_config) ? app->_config->Value(L"net", L"lobbyconnecttimeout",
                                                    OrvoCommSingleSocket::DEFAULT_CONNECT_TIMEOUT_MS).AsInt()
                              : 0,
        [] {
            if (Framework* framework = Framework::GetApp())
                framework->KeepWindowAlive();
        });
    // The connect wait has to be set before this, since the connecting happens here. An exception
    // from the constructor goes to the caller, with _comm left empty and the listener's caching
    // untouched.
    _comm = std::make_unique<MatcherOrvoComm>(WS2S(host), listener, "OrvoCommSingleSocket");
    if (listener)
        listener->SetCaching(false);
}

// False means the sign-in threw. The connection is then dropped, which turns later requests into
// no-ops. Without a connection the answer is true.
bool ZarnMatcher::Login(const std::wstring& name, const std::wstring& password, const std::wstring& playerId,
                        const std::wstring& roomName, const std::wstring& netName, const std::wstring& licensee,
                        int team) {
    if (!_comm)
        return true;
    try {
        // The order differs from this method's own: licensee comes before password here, and all
        // are strings, so the compiler would not notice a swap.
        _comm->matcherLoginWithEncryptedPassword(WS2S(name), WS2S(licensee), WS2S(password), WS2S(playerId),
                                                 WS2S(roomName), WS2S(netName), team);
    } catch (const std::exception& e) {
        _comm.reset();
        DebugCatch(e);
        return false;
    }
    return true;
}

// The table is left before the logout. If leaving throws, the logout is skipped, because both
// share one guard. The connection object stays.
void ZarnMatcher::SignOff() {
    Guarded(L"SignOff", [this] {
        _comm->matcherLeaveTable();
        _comm->matcherLogout();
    });
}

void ZarnMatcher::ReceiveMessages() {
    // Not guarded: an exception raised while receiving goes to the caller.
    if (_comm && _receiving)
        _comm->receiveMessages();
}

bool ZarnMatcher::IsDisconnectedUnexpectedly() { return _comm ? _comm->isDisconnectedUnexpectedly() : false; }

bool ZarnMatcher::IsInactive() const {
    if (_inactivityLimit <= 0)
        return false;
    // Wrap-safe: the time since the last activity against the limit.
    const uint32_t idle = fw::Ticks() - _lastActivity;
    // The limit is turned from minutes into milliseconds, so 10 gives 600000, and exactly that
    // much idle time is not yet inactive. The product is 64-bit because a limit above 71582 would
    // overflow 32 bits. With the clock wrapped from 4294967000 to 1000, idle is 1296.
    return static_cast<uint64_t>(idle) > static_cast<uint64_t>(_inactivityLimit) * 60000u;
}

void ZarnMatcher::AddBuddy(const std::wstring& name) {
    if (!_comm)
        return;
    Guarded(L"AddBuddy", [&] { _comm->matcherBuddyAdd(WS2S(name), ""); });
    // Guarded does not report failure, so the roster is marked even if the request threw.
    if (ZarnMP* app = TheApp())
        app->_roster.SetFriend(name, true);
}

void ZarnMatcher::RemoveBuddy(const std::wstring& name) {
    if (!_comm)
        return;
    Guarded(L"RemoveBuddy", [&] { _comm->matcherBuddyRemove(WS2S(name)); });
    if (ZarnMP* app = TheApp())
        app->_roster.SetFriend(name, false);
    ShowOnGameScreen(NameBeforeAt(name) + L" has been removed from your friends list.", 20);
    if (ZarnMPScript* script = MainScriptOf(TheApp())) {
        std::vector<std::wstring>& present = script->_friendsPresent;
        // Drops each exact match; the comparison is case-sensitive, so the name must be spelled as
        // in the list.
        present.erase(std::remove(present.begin(), present.end(), name), present.end());
    }
}

// Fills the local set only, without a request or a screen text, unlike SetIgnore.
void ZarnMatcher::AddIgnored(const std::wstring& name) { _ignored.insert(name); }

// The local set changes before the server is told, so IsIgnored gives the new answer at once,
// whatever becomes of the request.
void ZarnMatcher::SetIgnore(const std::wstring& name, bool on) {
    if (!_comm)
        return;
    // The request takes names to add and names to remove; one of the two lists stays empty here.
    std::vector<std::string> add, remove;
    std::wstring text;
    if (on) {
        _ignored.insert(name);
        add.push_back(WS2S(name));
        text = L"Ignore on for player " + NameBeforeAt(name);
    } else {
        _ignored.erase(name);
        remove.push_back(WS2S(name));
        text = L"Ignore off for player " + NameBeforeAt(name);
    }
    ShowOnGameScreen(text, 20);
    Guarded(L"SetIgnore", [&] { _comm->matcherIgnore(add, remove); });
}

bool ZarnMatcher::IsIgnored(const std::wstring& name) const { return _ignored.count(name) != 0; }

void ZarnMatcher::GetAwards(const std::wstring& name) {
    Guarded(L"GetAwards", [&] { _comm->matcherGetAwards(WS2S(name)); });
}

void ZarnMatcher::GetProfile(const std::wstring& name) {
    Guarded(L"GetProfile", [&] { _comm->matcherGetProfile(WS2S(name)); });
}

void ZarnMatcher::GetStats(const std::wstring& name) {
    Guarded(L"GetStats", [&] { _comm->matcherGetStats(WS2S(name)); });
}

void ZarnMatcher::SendLobbyChat(const std::wstring& text) {
    Guarded(L"SendLobbyChat", [&] { _comm->sendLobbyChat(EscapeMarkup(WS2S(text))); });
}

void ZarnMatcher::SetOrid(const std::wstring& id) {
    if (_comm)
        _comm->SetORID(WS2S(id));
}

// Flips the local flag and sends nothing; asking for the change is SendLockRequest's job.
void ZarnMatcher::ToggleRoomLock() {
    _roomLocked = !_roomLocked;
    if (ZarnMPScript* script = MainScriptOf(TheApp()))
        script->ShowBootLockDialog(L"lockresult", L"The room is now ", _roomLocked ? L"locked!" : L"unlocked!");
    if (ZarnMP* app = TheApp())
        app->SetLockEnabled(true);
    // ShowBootLockDialog has already told the script's game screen, but before SetLockEnabled ran;
    // this call comes after both changes.
    if (GameScreen* screen = GameScreenOf(TheApp()))
        screen->OnRoomLockChanged();
    Sound::Play(L"AU_RIGHT", nullptr, -1, 1);
}

void ZarnMatcher::ShowBooted(const std::wstring& name) {
    if (ZarnMPScript* script = MainScriptOf(TheApp()))
        script->ShowBootLockDialog(L"isbooted", L"", name);
    Sound::Play(L"AU_RIGHT", nullptr, -1, 1);
}

void ZarnMatcher::ShowBootRefused(int reason) {
    // The reason is the index, so the order matters: 0 gives "onlyteam", 3 gives "oneboot". Any
    // other number only plays the sound.
    static const wchar_t* const kSections[] = {L"onlyteam", L"threemore", L"threemoreteam", L"oneboot"};
    if (reason >= 0 && reason < 4) {
        if (ZarnMPScript* script = MainScriptOf(TheApp()))
            script->ShowBootLockDialog(kSections[reason], L"", L"");
    }
    Sound::Play(L"AU_WRONG", nullptr, -1, 1);
}

bool ZarnMatcher::SendGame(const std::string& message) {
    if (!_comm)
        return false;
    bool sent = false;
    Guarded(L"SendGame", [&] {
        _comm->matcherLobbyGame(message);
        // Reached only if the call above returned; an exception skips it and the result stays
        // false.
        sent = true;
    });
    return sent;
}

bool ZarnMatcher::LocalPlayerScored(const char* caller) const {
    ZarnMP* app = TheApp();
    // The roster holds lower-case names, so an unchanged login name could miss its entry.
    const std::wstring name = LowerAscii(app ? app->GetLoginName() : std::wstring());
    if (app && app->_roster.IsIncludedInScoring(name))
        return true;
    DebugVar(0, L"ZarnMatcher::%S() - %s not included in scoring", caller, name.c_str());
    return false;
}

void ZarnMatcher::SendCorrectAnswer(const std::wstring& questionId, const std::wstring& answerId) {
    if (!_comm || !LocalPlayerScored("SendCorrectAnswer"))
        return;
    // Question 12 with answer 3 is sent as "srac~12~3".
    const std::string message = "srac~" + WS2S(questionId) + "~" + WS2S(answerId);
    DebugVar(0, L"Sending correct answer: %S", message.c_str());
    if (SendGame(message))
        _lastActivity = fw::Ticks();
}

void ZarnMatcher::SendIncorrectAnswer(const std::wstring& questionId, const std::wstring& answer) {
    if (!_comm || !LocalPlayerScored("SendIncorrectAnswer"))
        return;
    // The answer is escaped for sending only; the game shows the original text as chat below.
    const std::string message = "srai~" + WS2S(questionId) + "~" + EscapeMarkup(WS2S(answer));
    DebugVar(0, L"Sending incorrect answer: %S", message.c_str());
    if (!SendGame(message))
        return;
    ZarnMP* app = TheApp();
    ZarnMPScript* script = MainScriptOf(TheApp());
    if (script && script->_logic)
        script->_logic->ShowAnswerAsChat(app ? app->GetLoginName() : std::wstring(), answer);
    // A timed-out or passed answer is no sign of life.
    if (!answer.empty() && answer != L" ")
        _lastActivity = fw::Ticks();
}

void ZarnMatcher::SendSurveyAnswer(const std::wstring& answer) {
    if (!_comm)
        return;
    ZarnMPScript* script = MainScriptOf(TheApp());
    // Without a running game the question id is empty, and the message starts with "ssa~~". No
    // scoring check applies to surveys.
    const std::wstring questionId = (script && script->_logic) ? script->_logic->GetCurrentQuestionId() : L"";
    if (SendGame("ssa~" + WS2S(questionId) + "~" + EscapeMarkup(WS2S(answer))))
        Sound::Play(L"au_right", nullptr, -1, 1);
}

void ZarnMatcher::SendReadyForSurveyQuestion() { SendGame("rsq~"); }

void ZarnMatcher::SendRoundReallyOver() {
    if (!_comm || !LocalPlayerScored("SendRoundReallyOver"))
        return;
    if (!SendGame("rro~"))
        return;
    // The roster lists names in lower case, as the scoring check above compares them.
    if (ZarnMP* app = TheApp())
        app->_roster.SetFinished(LowerAscii(app->GetLoginName()), true);
}

// These five ignore SendGame's result; a failure shows only in _lost and the log.
void ZarnMatcher::SendAdvanceRound() { SendGame("nr~"); }
void ZarnMatcher::SendInGame() { SendGame("ing~"); }
void ZarnMatcher::SendStartGame() { SendGame("sg~"); }
void ZarnMatcher::SendLockRequest() { SendGame("lr~"); }
void ZarnMatcher::SendBootVote(const std::wstring& player) { SendGame("bp~" + WS2S(player)); }

// Makes "a<b & c" into "a*lt;b *amp; c". The replacements contain none of the three characters, so
// their order does not matter and nothing is escaped twice.
std::string ZarnMatcher::EscapeMarkup(const std::string& text) {
    std::string out = text;
    ReplaceAll(out, "&", "*amp;");
    ReplaceAll(out, "<", "*lt;");
    ReplaceAll(out, ">", "*gt;");
    return out;
}
