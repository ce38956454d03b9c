#pragma once
// The end of a game: every scoring player's Rushpot score (with the bonus rule), the bonus
// winners credited on the game screen one at a time, then the local player's statistics,
// rating and awards, and the message that closes the round on the server.

#include "game/LogicSubScript.h"
#include "screens/PlayerRecord.h"

#include <memory>
#include <string>
#include <vector>

class CastMemberImage;
class Font;
class CastMemberTextImage;
struct LogicAward;
struct RushpotScore;

class LogicRPWrapUp : public LogicSubScript {
public:
    static constexpr int ROWS = 20;

    struct Entry {
        std::wstring name;
        int score = 0;
        bool forFun = false;
    };

    LogicRPWrapUp(ZarnLogic* owner, GameTime* time);
    ~LogicRPWrapUp() override;

    void InitAnims() override;
    void DoState(int state) override;

    using LogicSubScript::Cue;
    void Cue(CastMember* member, int value, const std::wstring& text) override;
    void Cue(CastMember* member, int value, int number) override;
    void CuePoint(CastMember* member, int value, int number) override;
    void ChangeStateSound(int state, int delay) override;

    // The Rushpot score as the table shows it: the bonus at 200 or more, else five times.
    static int ApplyBonusRule(int score);
    // The award's text and level (1 or 2); false when the award cannot be shown.
    static bool AwardText(const LogicAward& award, int frames, std::wstring& text, int& level);
    // "12,345".
    static std::wstring Thousands(int points);
    // The pause after the last row, for p scoring players.
    static int RowsPause(int players);

    // What the tests read.
    const std::vector<Entry>& GetEntries() const { return _entries; }
    int GetRowCount() const;
    CastMemberTextImage* GetRowName(int r) const { return r >= 0 && r < ROWS ? _names[r] : nullptr; }
    CastMemberTextImage* GetRowScore(int r) const { return r >= 0 && r < ROWS ? _scores[r] : nullptr; }
    CastMemberTextImage* GetRowForFun(int r) const { return r >= 0 && r < ROWS ? _forFunTexts[r] : nullptr; }
    CastMemberTextImage* GetBigScore() const { return _bigScore; }
    CastMemberTextImage* GetAwardLabel() const { return _awardLabel; }
    CastMemberTextImage* GetStatNumber(int line) const;
    CastMemberTextImage* GetStatLabel(int line) const;

private:
    void BuildScoreTable();
    void ShowRow(int r);
    int CreditPoints();
    void ShowWinner(int r);
    void ShowStatistics();
    // The award's voice-over, or false when it is skipped.
    bool ShowAward(int r);
    RushpotScore& LocalScoreEntry();

    int _row = 0;
    std::vector<PlayerRecord> _players;
    std::vector<Entry> _entries;
    std::unique_ptr<Font> _leaderFont;

    CastMemberImage* _panel1 = nullptr;
    CastMemberTextImage* _title1 = nullptr;
    CastMemberTextImage* _title2 = nullptr;
    CastMemberImage* _nameBacks[ROWS] = {};
    CastMemberTextImage* _names[ROWS] = {};
    CastMemberTextImage* _scores[ROWS] = {};
    CastMemberTextImage* _forFunTexts[ROWS] = {};
    CastMemberImage* _panel2 = nullptr;
    CastMemberTextImage* _title3 = nullptr;
    CastMemberTextImage* _title4 = nullptr;
    CastMemberTextImage* _gameLabel = nullptr;
    CastMemberTextImage* _gamePoints = nullptr;
    CastMemberTextImage* _rpLabel = nullptr;
    CastMemberTextImage* _rpPoints = nullptr;
    CastMemberTextImage* _bonusLabel = nullptr;
    CastMemberTextImage* _bonusPoints = nullptr;
    CastMemberTextImage* _totalLabel = nullptr;
    CastMemberTextImage* _totalPoints = nullptr;
    CastMemberTextImage* _keepLabel = nullptr;
    CastMemberTextImage* _keepPoints = nullptr;
    CastMemberTextImage* _ratingLabel = nullptr;
    CastMemberImage* _ratingIcon = nullptr;
    CastMemberTextImage* _ratingNum = nullptr;
    CastMemberTextImage* _awardLabel = nullptr;
    CastMemberImage* _award = nullptr;
    CastMemberImage* _bigNameBack = nullptr;
    CastMemberTextImage* _bigName = nullptr;
    CastMemberTextImage* _bigScore = nullptr;
};
