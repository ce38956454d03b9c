/*
 * Holds one record per player name and the seats those records occupy. Players are changed through
 * setters that ignore unknown names and read through getters that return a fixed fallback for
 * them. AddPlayer has to come first, since no setter creates a record.
 */
#pragma once
// The players of the joined room in order of arrival, with seats and the team totals.

#include "screens/PlayerRecord.h"
#include "screens/SeatTable.h"

#include <string>
#include <vector>

class PlayerRoster {
public:
    PlayerRoster();

    void AddPlayer(const PlayerRecord& record);
    void RemovePlayer(const std::wstring& name);
    bool HasPlayer(const std::wstring& name) const;
    void Clear();

    // Gives 0 for an unknown name.
    int GetSeat(const std::wstring& name) const;
    int GetTeam(const std::wstring& name) const;
    // Gives -1 for an unknown name, which differs from a record's starting value of 0.
    int GetPoints(const std::wstring& name) const;
    void SetPoints(const std::wstring& name, int points);
    void ResetAllPoints();
    void SetRating(const std::wstring& name, int rating);
    void SetServletValue(const std::wstring& name, int value);
    bool IsFriend(const std::wstring& name) const;
    void SetFriend(const std::wstring& name, bool on);
    bool IsIncludedInScoring(const std::wstring& name) const;
    void SetIncludedInScoring(const std::wstring& name, bool on);
    void SetWinner(const std::wstring& name, bool on);
    void SetRushpotFlag(const std::wstring& name, bool on);
    void SetFinished(const std::wstring& name, bool on);
    void ClearAllFinished();
    void SetQuestionFlag(const std::wstring& name, int answer);
    void ClearQuestionFlags(const std::wstring& name);
    void ClearAllQuestionFlags();

    // Append copies (the list is not emptied first).
    void GetPlayers(std::vector<PlayerRecord>& out, bool excludeLocalPlayer, bool onlyIncluded) const;
    // The team is compared as it stands: 0 red, 1 blue, -1 for records still at the default.
    void GetTeamPlayers(std::vector<PlayerRecord>& out, int team, bool excludeLocalPlayer,
                        bool onlyIncluded) const;
    void GetRedPlayers(std::vector<PlayerRecord>& out, bool excludeLocalPlayer, bool onlyIncluded) const;
    void GetBluePlayers(std::vector<PlayerRecord>& out, bool excludeLocalPlayer, bool onlyIncluded) const;

    // Written and read by the game flow only.
    int blueTotal = 0;
    int redTotal = 0;
    // AddPlayer takes seats from here, and RemovePlayer and Clear give them back; changing players
    // directly would leave the two out of step.
    SeatTable seats;
    std::vector<PlayerRecord> players;

private:
    // A linear search. The pointer leads into the vector, so it must not be kept across AddPlayer,
    // RemovePlayer or Clear.
    PlayerRecord* Find(const std::wstring& name);
    const PlayerRecord* Find(const std::wstring& name) const;
};
