/*
 * Stores, copies and ranks player data. Compare reads the global PlayerSortMode rather than a
 * field, so the mode has to be set before a sort and affects every comparison. GetRankLevel
 * likewise relies on thresholds that LoadRatingThresholds has filled in earlier.
 */
#include "screens/PlayerRecord.h"

#include "framework/config/ConfigFile.h"

int PlayerSortMode = 2;
int RatingThresholds[7] = {0, 0, 0, 0, 0, 0, 0};

void LoadRatingThresholds(ConfigFile* config) {
    if (!config)
        return;
    for (int k = 0; k < 7; ++k)
        RatingThresholds[k] = config->Value(L"rating", L"r" + std::to_wstring(k + 1), L"NoDefault").AsInt();
}

std::wstring NameBeforeAt(const std::wstring& name) {
    std::wstring::size_type at = name.find(L'@');
    return at == std::wstring::npos ? name : name.substr(0, at);
}

PlayerRecord::PlayerRecord() = default;

PlayerRecord::PlayerRecord(const std::wstring& n, int t, int p) : name(n), servletPoints(p), team(t) {}

// Members start from their defaults and the assignment then fills them, so a new field is copied
// only if operator= has a line for it.
PlayerRecord::PlayerRecord(const PlayerRecord& other) : Debug(other), ListItem(other) { *this = other; }

PlayerRecord& PlayerRecord::operator=(const PlayerRecord& other) {
    if (this == &other)
        return *this;
    seat = other.seat;
    includedInScoring = other.includedInScoring;
    isFriend = other.isFriend;
    isWinner = other.isWinner;
    rushpotFlag = other.rushpotFlag;
    for (int i = 0; i < 7; ++i)
        answerFound[i] = other.answerFound[i];
    name = other.name;
    servletPoints = other.servletPoints;
    rating = other.rating;
    finished = other.finished;
    points = other.points;
    team = other.team;
    return *this;
}

PlayerRecord::~PlayerRecord() = default;

void PlayerRecord::SetSortMode(int mode) { PlayerSortMode = mode; }

// Tries the highest level first and stops at the first threshold reached. With 10, 20, 30, 40, 50,
// 60 at index 1 to 6, a rating of 35 fails 60, 50 and 40 and gives 3; a rating below 10 gives 0.
// Index 0 is not consulted.
int PlayerRecord::GetRankLevel() const {
    for (int level = 6; level >= 1; --level)
        if (rating >= RatingThresholds[level])
            return level;
    return 0;
}

bool PlayerRecord::Compare(const PlayerRecord& other) const {
    int mine = 0, theirs = 0;
    switch (PlayerSortMode) {
    case 1:
        mine = rating;
        theirs = other.rating;
        break;
    case 2:
        mine = servletPoints;
        theirs = other.servletPoints;
        break;
    case 3:
        mine = points;
        theirs = other.points;
        break;
    default:
        return name < other.name;
    }
    if (mine != theirs)
        return mine > theirs;
    // Equal values are ordered by name, descending; two records alike in both give false, as
    // std::sort requires.
    return name > other.name;
}
