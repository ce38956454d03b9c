#pragma once
// The score summary after each question round: the round's answers once more, who found
// each one and their points, each team's average added to its game total, and after round 4
// the winners of the game.

#include "game/LogicSubScript.h"

#include <string>
#include <vector>

class CastMemberGameScore;
class CastMemberImage;
class CastMemberTextImage;
class PlayerRecord;

class LogicScoreSummary : public LogicSubScript {
public:
    enum State { START = 0, WAIT_FOR_QUESTION = 1, DROP_SCORES = 7, SHOW_SCORES = 12, END = 44 };

    // mode: 0 live, 1 practice, 2 joined during the summary.
    LogicScoreSummary(ZarnLogic* owner, GameTime* time, int mode);
    ~LogicScoreSummary() override;

    void DoState(int state) override;
    void InitAnims() override;

    void Cue(CastMember* member, int code, const std::wstring& text) override;
    void Cue(CastMember* member, int code, int value) override;
    void CuePoint(CastMember* member, int code, int number) override;
    void ChangeStateSound(int state, int delay) override;

    // Answer `answer` (1-based) of the current question onto the board.
    void RevealAnswer(int answer);
    // The points of the answer under review, times the round's multiplier, to the player.
    void AwardPoints(const std::wstring& name);

    int GetPlayMode() const { return _mode; }
    int GetTeamTotal(int team) const { return team == 0 || team == 1 ? _teamTotal[team] : 0; }
    int GetAnswerIndex() const { return _answerIndex; }
    CastMemberImage* GetAvgScoreBack(int team) const {
        return team == 0 || team == 1 ? _avgScoreBack[team] : nullptr;
    }
    CastMemberTextImage* GetAvgScoreText(int team) const {
        return team == 0 || team == 1 ? _avgScoreText[team] : nullptr;
    }
    CastMemberTextImage* GetTotalScoreText(int team) const {
        return team == 0 || team == 1 ? _totalScoreText[team] : nullptr;
    }
    CastMemberGameScore* GetPlayerGameScore() const { return _playerGameScore; }
    CastMemberGameScore* GetAverageGameScore() const { return _averageGameScore; }

protected:
    int _mode;

private:
    void SayThen(const std::wstring& id, int state);
    void SayThenCue(const std::wstring& id);
    void PlayThen(const std::wstring& id, int state);
    int AnswerCount() const;
    bool TeamPlay() const;
    bool AnswerShown(int answer) const;
    // Every player counted in scoring (team -1 for none).
    void IncludedPlayers(std::vector<PlayerRecord>& out, int team) const;
    void ReviewOrReveal();
    void WhoFoundIt();
    void HighlightFinders(int team);
    void ShowWinners();
    void SetUpBoard();

    int _answerIndex = 0;
    int _teamIndex = 0;
    int _teamPlayerCount = 0;
    int _rightCount[2] = {0, 0};
    int _teamTotal[2] = {0, 0};
    bool _localPlayerRight = false;
    bool _soloSingle = false;
    // The voice-over that moves 13 or 15 on ended before that state ran.
    bool _voiceEnded = false;

    CastMemberGameScore* _playerGameScore = nullptr;
    CastMemberGameScore* _averageGameScore = nullptr;
    CastMemberImage* _playerGameScoreShadow = nullptr;
    CastMemberImage* _averageGameScoreShadow = nullptr;
    CastMemberImage* _totalScoreBack[2] = {nullptr, nullptr};
    CastMemberTextImage* _totalScoreText[2] = {nullptr, nullptr};
    CastMemberImage* _divideScoreBack[2] = {nullptr, nullptr};
    CastMemberTextImage* _divideScoreText[2] = {nullptr, nullptr};
    CastMemberImage* _avgScoreBack[2] = {nullptr, nullptr};
    CastMemberTextImage* _avgScoreText[2] = {nullptr, nullptr};
};
