#pragma once
// The play round of rounds 1 to 4: the round number flies in, rounds 3 and 4 announce their
// multiplier, the question and its empty board appear, and the player answers against the
// countdown; right answers are revealed and counted into the round score, wrong answers,
// passes and time-outs earn strikes, and three strikes or a full board end the round.

#include "game/LogicSubScript.h"

class CastMemberImage;
class CastMemberNameLabel;
class CastMemberRoundScore;
class CastMemberTextImage;

class LogicRound : public LogicSubScript {
public:
    enum State {
        START = 0,
        ANSWERING = 20,
        TEST_ANSWER = 21,
        TIME_OUT = 31,
        STRIKE = 32,
        END_OF_ROUND = 38,
        END = 39,
        ANNOUNCE_JOIN = 40,
        ANNOUNCE_JOIN_2 = 41
    };

    LogicRound(ZarnLogic* owner, GameTime* time);
    ~LogicRound() override;

    void DoState(int state) override;
    void Start() override;
    void InitAnims() override;
    void PassAnswer() override;
    void EndAsap() override;
    // The answer buttons away, the round score and the name label too when asked, the field reset.
    virtual void ClearAnswerDisplays(bool hideRoundScore, bool hideNameLabel);

    void Cue(CastMember* member, int code, const std::wstring& text) override;
    void Cue(CastMember* member, int code, int value) override;
    void CuePoint(CastMember* member, int code, int number) override;
    void ChangeStateSound(int state, int delay) override;

    // Answer position-1 of the current question into board position `position` (1-based).
    void RevealAnswer(int position);
    // Wider than the text image's TEXT_WIDTH, strictly.
    static bool FitAnswerText(CastMemberTextImage* text);
    // The board reveal both round scripts share; the play round sets the text again after
    // its first spacing step. False when the position or the question cannot be shown.
    static bool ShowAnswerOnBoard(ZarnLogic* owner, int position, bool setTextAgain);
    // The developer setting that turns the ".." operator commands on (0 by default).
    static bool OperatorCommandsOn();

    int GetStrikes() const { return _strikes; }
    int GetMatchedAnswer() const { return _matchedAnswer; }
    CastMemberImage* GetStrike() const { return _strike; }
    CastMemberImage* GetRoundNum() const { return _roundNum; }
    CastMemberImage* GetRoundFlyIn() const { return _roundFlyIn; }
    CastMemberRoundScore* GetRoundScore() const { return _roundScore; }
    CastMemberNameLabel* GetNameLabel() const { return _nameLabel; }

private:
    // The voice-over x; its end moves the script on through the sound-end cue.
    void SayThenCue(const std::wstring& id);
    // The voice-over x; state s follows 1 ms after it ends.
    void SayThen(const std::wstring& id, int state);
    // The answers of the current question, within the board's 1 to 7.
    int AnswerCount() const;
    bool TeamGame() const;
    bool RoundScoreShown() const;
    void TestAnswer();
    void JudgeAnswer();
    void SendIncorrect(const std::wstring& answer);
    void RestartCountdown();

    int _strikes = 0;
    int _matchedAnswer = 0;
    bool _ranOutOfTime = false;
    bool _passed = false;
    CastMemberImage* _roundFlyIn = nullptr;
    CastMemberImage* _roundNum = nullptr;
    CastMemberRoundScore* _roundScore = nullptr;
    CastMemberImage* _scoresDoubled = nullptr;
    CastMemberImage* _scoresDoubledSchw = nullptr;
    CastMemberImage* _scoresTripled = nullptr;
    CastMemberImage* _scoresTripledSchw = nullptr;
    CastMemberNameLabel* _nameLabel = nullptr;
    CastMemberImage* _strike = nullptr;
};
