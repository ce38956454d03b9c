#pragma once
// The connection to the joined room's lobby server: every lobby request and game message
// goes out here, and the facts about the joined room (lock, ignore set, activity) stay here.
// A failed send never escapes: it is logged and the connection is marked lost, which the
// frame step then handles like any lost connection.

#include "framework/core/Debug.h"
#include "screens/RoomInfo.h"

#include <memory>
#include <set>
#include <string>

class LobbyListener;
class MatcherOrvoComm;

class ZarnMatcher : public Debug {
public:
    ZarnMatcher();
    ~ZarnMatcher() override;
    ZarnMatcher(const ZarnMatcher&) = delete;
    ZarnMatcher& operator=(const ZarnMatcher&) = delete;

    // Opens the lobby connection; lets the library's WirloException through.
    void EnterRoom(const std::wstring& host, LobbyListener* listener, const RoomInfo& room);
    // False when a standard exception ended the sign-in (the lobby client is then gone);
    // WirloException passes to the caller.
    bool Login(const std::wstring& name, const std::wstring& password, const std::wstring& playerId,
               const std::wstring& roomName, const std::wstring& netName, const std::wstring& licensee, int team);
    // Leaves the table and logs out; a failure is swallowed.
    void SignOff();
    // The frame's pump; lets the library's WirloException through to the frame step.
    void ReceiveMessages();
    bool IsDisconnectedUnexpectedly();
    bool IsInactive() const;

    void AddBuddy(const std::wstring& name);
    void RemoveBuddy(const std::wstring& name);
    void AddIgnored(const std::wstring& name);
    void SetIgnore(const std::wstring& name, bool on);
    bool IsIgnored(const std::wstring& name) const;
    void GetAwards(const std::wstring& name);
    void GetProfile(const std::wstring& name);
    void GetStats(const std::wstring& name);
    void SendLobbyChat(const std::wstring& text);
    void SetOrid(const std::wstring& id);
    bool IsRoomLocked() const { return _roomLocked; }
    void ToggleRoomLock();
    void ShowBooted(const std::wstring& name);
    void ShowBootRefused(int reason);
    void SetTestQuestion(const std::wstring& /*text*/) {}

    // Game messages.
    void SendCorrectAnswer(const std::wstring& questionId, const std::wstring& answerId);
    void SendIncorrectAnswer(const std::wstring& questionId, const std::wstring& answer);
    void SendSurveyAnswer(const std::wstring& answer);
    void SendReadyForSurveyQuestion();
    void SendRoundReallyOver();
    void SendAdvanceRound();
    void SendInGame();
    void SendStartGame();
    void SendLockRequest();
    void SendBootVote(const std::wstring& player);

    static std::string EscapeMarkup(const std::string& text);

    // The game logic's start state lets the pump run.
    void SetReceiving(bool on) { _receiving = on; }
    bool IsReceiving() const { return _receiving; }
    // A send failed: the frame step treats the connection as lost.
    bool IsConnectionLost() const { return _lost; }
    // The library's text of the failure that marked the connection lost.
    const std::string& GetLostMessage() const { return _lostMessage; }
    const std::wstring& GetHost() const { return _host; }
    MatcherOrvoComm* GetComm() const { return _comm.get(); }

    RoomInfo _room;
    std::unique_ptr<MatcherOrvoComm> _comm;
    std::wstring _host;
    std::set<std::wstring> _ignored;
    int _inactivityLimit = 0;
    bool _roomLocked = false;
    unsigned _lastActivity = 0;
    bool _receiving = false;
    bool _lost = false;
    std::string _lostMessage;

private:
    // Runs one request; a WirloException is logged and marks the connection lost.
    template <typename F> void Guarded(const wchar_t* what, F&& request);
    // Sends one game message; false (logged, connection marked lost) when sending failed.
    bool SendGame(const std::string& message);
    bool LocalPlayerScored(const char* caller) const;
};
