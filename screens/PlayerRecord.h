#pragma once
// One player of the room, as the roster and the player lists keep it.

#include "framework/core/Debug.h"
#include "screens/DataSource.h"

#include <string>

class ConfigFile;

// The order PlayerRecord::Compare uses: 1 rating, 2 servlet points, 3 points, else name.
extern int PlayerSortMode;

// Rating thresholds r1..r7 (index 0..6); zero until LoadRatingThresholds.
extern int RatingThresholds[7];

// [rating] r1..r7 of the game configuration.
void LoadRatingThresholds(ConfigFile* config);

// The name up to its first '@' (the whole name without one).
std::wstring NameBeforeAt(const std::wstring& name);

class PlayerRecord : public Debug, public ListItem {
public:
    PlayerRecord();
    // From the player servlet: the points are its ranking points, not the game score.
    PlayerRecord(const std::wstring& name, int team, int points);
    PlayerRecord(const PlayerRecord& other);
    PlayerRecord& operator=(const PlayerRecord& other);
    ~PlayerRecord() override;

    virtual void SetSortMode(int mode);

    // 0..6 against RatingThresholds.
    int GetRankLevel() const;
    // Whether this record goes before the other under PlayerSortMode.
    bool Compare(const PlayerRecord& other) const;

    void SetName(const std::wstring& n) { name = n; }
    void SetTeam(int t) { team = t; }
    void SetRating(int r) { rating = r; }
    void SetServletValue(int v) { servletPoints = v; }
    void SetPoints(int p) { points = p; }

    int seat = 0;
    bool includedInScoring = false;
    bool isFriend = false;
    bool isWinner = false;
    bool rushpotFlag = false;
    bool answerFound[7] = {false, false, false, false, false, false, false};
    std::wstring name;
    int servletPoints = 0;
    int rating = 0;
    bool finished = false;
    int points = 0;
    int team = -1;
};
