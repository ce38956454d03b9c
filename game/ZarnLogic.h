#pragma once
// The controller of the live game in the joined room: enters a running game by the
// server's mode, runs the game's states with the round scripts, owns the game board and
// keeps the game's state that the round scripts, the message handlers and the screens read.

#include "framework/app/Script.h"
#include "framework/cast/Listeners.h"
#include "framework/core/Types.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class AnswerBoxImage;
class AnswerInputField;
class CastMember;
class CastMemberButton;
class CastMemberCountdownTimer;
class CastMemberImage;
class CastMemberTextImage;
class ConfigFile;
class LogicSubScript;
class QuestionRecord;
class ZarnMP;

// One award message's entry.
struct LogicAward {
    int type = 0;
    int amount = 0;
    int quantity = 0;
};

// One entry of the bonus-round scores message.
struct RushpotScore {
    int score = 0;
    // Played "For Fun" (the score came with a leading "F").
    bool forFun = false;
};

// Where one question word stands on the board.
struct WordPlacement {
    int x = 0;
    int y = 0;
    int line = 0;
};

class ZarnLogic : public Script,
                  public DialogAttachListener,
                  public KeyListener,
                  public CueListener,
                  public ButtonListener {
public:
    enum State {
        START_STATE = 0,
        HOLDING_PEN_STATE = 1,
        START_GAME_STATE = 2,
        WAIT_FOR_QUESTION_STATE = 3,
        PLAY_ROUND_STATE = 4,
        ONE_CUE_STATE = 5,
        SCORE_SUMMARY_STATE = 6,
        FINISH_ROUND_STATE = 7,
        RUSHPOT_STATE = 8,
        WAIT_FOR_RUSHPOT_SCORES_STATE = 9,
        RUSHPOT_WRAP_UP_STATE = 10,
        GAME_OVER_STATE = 11,
        GAME_OVER_PART1_STATE = 12,
        GAME_OVER_SOUND_STATE = 13,
        SURVEY_QUESTION_STATE = 14,
        RESET_GAME_STATE = 15,
        NEW_GAME_STATE = 16
    };
    static constexpr int WORD_SLOTS = 36;
    static constexpr int ANSWER_SLOTS = 8;
    // A game's questions: rounds 1 to 4, then the five Rushpot questions.
    static constexpr int QUESTION_SLOTS = 9;
    // More awards than a game gives; the wrap-up shows each of them.
    static constexpr std::size_t MAX_AWARDS = 32;

    explicit ZarnLogic(GameTime* time);
    ~ZarnLogic() override;

    void DoState(int state) override;
    void DoScript(unsigned time) override;
    using Script::ChangeState;
    virtual void PlayThinkMusic(const std::wstring& now, const std::wstring& reminder,
                                const std::wstring& laterReminder);
    virtual void StopThinkMusic(bool playSting);
    virtual void PlayDelayedSound();

    void OnKeyDown(CastMember* input, int key, int mods, wchar_t character, bool down,
                   const std::wstring& text) override;
    void Cue(CastMember* member, int code, const std::wstring& text) override;
    void Cue(CastMember* member, int code, int value) override;
    void CuePoint(CastMember* member, int cue, int value) override;
    void ChangeStateSound(int state, int delay) override;
    void ButtonClicked(int id, int value) override;

    void Init();
    void InitMode(int mode, bool summary, int seconds);
    // Deletes the running round script, keeps the new one and starts it.
    void StartSubScript(LogicSubScript* script);
    LogicSubScript* GetSubScript() const { return _subScript; }

    // A number field of a game message: leading blanks, a sign, the digits up to the first
    // other character, kept within the int range; no digits reads as 0.
    static int FieldToInt(const std::wstring& field);

    // The game board.
    void InitAnims();
    void DeleteAnims();
    void InitQuestionWordLayout();
    void ShowQuestionWords();
    void PlaceQuestionWords(int index);
    void RemoveQuestionWordsFast();
    int GetQuestionWordRate();
    int GetRemoveWordRate();
    CastMemberTextImage* GetWordMember(int index);
    CastMemberButton* GetSubmitButton() const { return _submitButton; }
    CastMemberButton* GetPassButton() const { return _noAnswerButton; }
    CastMemberCountdownTimer* GetCountdown() const { return _countdown; }
    AnswerInputField* GetAnswerInput() const { return _answerInput; }

    // Game messages; each takes the message's fields, code first, unless it says otherwise.
    // Every one checks the number of fields before it reads one.
    virtual void ReceiveMode(const std::vector<std::wstring>& fields);
    // The whole message text.
    virtual void ReceiveQuestion(const std::wstring& message);
    virtual void ReceiveSurveyQuestion(const std::wstring& message);
    virtual void ReceiveRightAnswer(const std::wstring& player, const std::wstring& questionId,
                                    const std::wstring& answerId);
    virtual void SetPlayerFinished(const std::vector<std::wstring>& fields);
    virtual void ReceiveAllPlayersFinished(const std::vector<std::wstring>& fields);
    virtual void ReceiveRoundOver(const std::vector<std::wstring>& fields);
    virtual void ReceiveGameOver(const std::vector<std::wstring>& fields);
    virtual void ReceiveRoundProgress(const std::vector<std::wstring>& fields);
    virtual void ReceiveRushpotScores(const std::vector<std::wstring>& fields);
    virtual void ReceiveRatings(const std::vector<std::wstring>& fields);
    virtual void ReceiveInGame(const std::vector<std::wstring>& fields);
    virtual void ReceiveAward(const std::vector<std::wstring>& fields);
    virtual void SetTestQuestion(const std::wstring& /*text*/) {}

    // Helpers of the round scripts and handlers.
    void ShowAnswerAsChat(const std::wstring& name, const std::wstring& answer);
    std::wstring GetCurrentQuestionId();
    QuestionRecord* GetCurrentQuestion() const { return _currentQuestion; }
    void AdvanceToPendingQuestion();
    // Makes the following entry of the question table current; false when there is none.
    bool AdvanceQuestionSlot();
    void LaunchSurveyQuestion(int seconds, int ownerState);
    void ClearRoundProgress();
    bool IsSoloGame();
    bool IsPracticeMode() const { return _practiceMode; }
    bool GetPlayerRecordFlag(const std::wstring& player);
    int GetTeamPlayerCount(int team);
    // The roster's red total for team 0, its blue total otherwise.
    int GetTeamTotal(int team);
    // 0 for a team without included players.
    int GetTeamAverage(int team);
    bool IsLocalPlayerLeading();
    void SetSoloWinners();
    void SetTeamWinners(int team, bool winner);
    int GetAnswerCount();
    std::wstring GetTypedAnswer() const { return _typedAnswer; }
    void ClearTypedAnswer();
    void SubmitAnswer();
    void PassPressed();
    int GetAnswerTime();
    void EnableAnswerInput();
    void LockAnswerInput();
    void ShowAnswerInput(int mode);
    void HideAnswerButtons();
    void ClearAnswerText();
    // Builds the answer field from the answer box's settings and places it.
    void BuildAnswerInput();
    // Places the field for the play rounds, the Rushpot round or the survey question.
    void PositionAnswerInput();
    // Locks and clears the field and takes the answer box off.
    void ResetAnswerInput();
    // Whether the game screen has the keyboard on the answer rather than the chat line.
    bool HasAnswerFocus() const;
    // Whether the answer field may take typing now (the round has not locked it).
    bool IsAnswerInputEnabled() const { return _answerEnabled; }
    // The keyboard to the answer field: typing allowed while the input is enabled.
    void FocusAnswerInput();

protected:
    // The round scripts the states launch (tests put doubles in their place).
    virtual LogicSubScript* CreateRound();
    virtual LogicSubScript* CreateScoreSummary(int mode);
    virtual LogicSubScript* CreateRushpot(bool won, int mode);
    virtual LogicSubScript* CreateRPWrapUp();
    virtual LogicSubScript* CreateSurveyQuestion(int ownerState, bool solo, int seconds);

private:
    // The play round is running, before or after "apf" (logic state 4 or 5).
    bool PlayRoundRunning() const;
    // 2 joined during the summary, 1 practice, 0 live.
    int RoundScriptMode() const;
    // Every player of the room in or out of scoring, logged.
    void IncludeAllPlayers();
    // The practice notice; one on the board at a time.
    void ShowPracticeText();
    // The local player in or out of scoring, logged.
    void IncludeLocalPlayer(bool included);
    // Both team totals (here and in the roster) and every player's points to 0.
    void ZeroScores();
    void PlayersChanged();
    // The team totals in the score headers; a solo game, which has none, shows its leading score.
    void ShowTeamTotals(int red, int blue);
    // A round script replaced while it runs is deleted once its frame is over.
    bool _tickingSubScript = false;
    LogicSubScript* _retiredSubScript = nullptr;

public:

    std::wstring _localName;
    QuestionRecord* _currentQuestion = nullptr;
    std::wstring _typedAnswer;
    std::map<std::wstring, RushpotScore> _rushpotScores;
    std::vector<LogicAward> _awards;
    int _round = 1;
    int _multiplier = 1;
    int _roundIndex = 0;
    int _questionCount = 0;
    int _expectedTotal = 0;
    int _playerScore = 0;
    int _rushpotPoints = 0;
    int _rushpotBonus = 0;
    int _teamScores[2] = {0, 0};
    CastMemberImage* _topAnswerBoxes[ANSWER_SLOTS] = {};
    CastMemberTextImage* _topAnswerTexts[ANSWER_SLOTS] = {};
    CastMemberTextImage* _topAnswerPoints[ANSWER_SLOTS] = {};
    CastMemberImage* _topAnswerBlanks[ANSWER_SLOTS + 1] = {};
    CastMemberImage* _topAnswerOutline = nullptr;
    bool _answerEnabled = true;
    CastMemberTextImage* _waitText = nullptr;
    int _clockVoiceChannel = -1;
    CastMemberTextImage* _practiceText = nullptr;
    ZarnMP* _app;
    LogicSubScript* _subScript = nullptr;
    std::vector<QuestionRecord*> _questionSlots;
    QuestionRecord* _surveyQuestion = nullptr;
    QuestionRecord* _pendingSurveyQuestion = nullptr;
    std::vector<std::wstring> _roundProgress;
    AnswerInputField* _answerInput = nullptr;
    int _answerTime = 2;
    int _joinTime = 0;
    bool _joinSummary = false;
    bool _gotRoundOver = false;
    bool _gotRushpotScores = false;
    bool _gotAllFinished = false;
    ConfigFile* _wordConfig = nullptr;
    int _questionX = 0;
    int _questionY = 0;
    int _questionRushPotY = 0;
    int _questionLineWidth = 0;
    int _wordSpaceWidth = 0;
    int _wordSpaceHeight = 0;
    int _questionWordRate = 0;
    int _questionWordRateTeam = 0;
    int _questionRpWordRate = 0;
    int _questionRemoveWordRate = 0;
    int _questionRpRemoveWordRate = 0;
    int _maxLines = 0;
    Point _questionPos;
    WordPlacement _wordLayout[WORD_SLOTS];
    bool _wordLayoutLoaded = false;
    bool _practiceMode = false;
    bool _rushpotRound = false;
    bool _surveyActive = false;
    bool _gameStarted = false;
    bool _noPass = false;
    bool _allRevealed = false;
    bool _oneLeft = false;
    int _gameOverChannel = -1;
    int _thinkChannel = -1;
    CastMemberButton* _submitButton = nullptr;
    CastMemberButton* _noAnswerButton = nullptr;
    CastMemberCountdownTimer* _countdown = nullptr;
    AnswerBoxImage* _answerBox = nullptr;
    CastMemberTextImage* _questionWords[WORD_SLOTS] = {};
    std::wstring _waitReminder;
    std::wstring _waitReminderLate;
    int _waitReminderTime = 0;
    int _waitReminderDelay = 12000;
    int _waitReminderCount = 0;
    int _waitVoiceChannel = -1;

    // game board
    // The question's layout, filled by ShowQuestionWords: per word slot 1..35 its width with
    // the word gap and the second x and line of the balancing pass; per line 1.. its width,
    // then its left offset; the step between lines and the first line's offset.
    struct WordFit {
        int width = 0;
        int x2 = 0;
        int line2 = 0;
    };
    static constexpr int LINE_SLOTS = WORD_SLOTS + 2;
    WordFit _wordFit[WORD_SLOTS] = {};
    int _lineTable[LINE_SLOTS] = {};
    int _lineCount = 0;
    int _lineHeight = 0;
    int _topOffset = 0;
    // Where word i (1..35) stands on the board once placed.
    Point GetWordPosition(int index) const;
    // Evens out the greedy lines of ShowQuestionWords.
    void AdjustWordLines(int wordCount);
};
