#include "game/ZarnLogic.h"

#include "framework/app/Application.h"
#include "game/LogicSubScript.h"
#include "game/QuestionRecord.h"
#include "shell/ZarnMP.h"

ZarnLogic::ZarnLogic(GameTime* time) : Script(time), _app(TheApp()) { SetName(L"ZarnLogic"); }

ZarnLogic::~ZarnLogic() {
    delete _subScript;
    _subScript = nullptr;
    for (QuestionRecord* q : _questionSlots)
        delete q;
    _questionSlots.clear();
    delete _surveyQuestion;
    delete _pendingSurveyQuestion;
    if (_app)
        _app->_listener.ClearCache();
}

// built with the game flow
void ZarnLogic::DoState(int state) { Script::DoState(state); }

void ZarnLogic::DoScript(unsigned time) {
    Script::DoScript(time);
    if (_subScript)
        _subScript->DoScript(time);
}

void ZarnLogic::PlayThinkMusic(const std::wstring& /*now*/, const std::wstring& /*reminder*/,
                               const std::wstring& /*laterReminder*/) {}
void ZarnLogic::StopThinkMusic(bool /*playSting*/) {}
void ZarnLogic::PlayDelayedSound() {}
void ZarnLogic::OnKeyDown(CastMember* /*input*/, int /*key*/, int /*mods*/, wchar_t /*character*/, bool /*down*/,
                          const std::wstring& /*text*/) {}
void ZarnLogic::Cue(CastMember* /*member*/, int /*code*/, const std::wstring& /*text*/) {}
void ZarnLogic::Cue(CastMember* /*member*/, int /*code*/, int /*value*/) {}
void ZarnLogic::CuePoint(CastMember* /*member*/, int /*cue*/, int /*value*/) {}
void ZarnLogic::ChangeStateSound(int state, int delay) { ChangeState(state, delay); }
void ZarnLogic::ButtonClicked(int /*id*/, int /*value*/) {}
void ZarnLogic::Init() {}
void ZarnLogic::InitMode(int /*mode*/, bool /*summary*/, int /*seconds*/) {}

void ZarnLogic::StartSubScript(LogicSubScript* script) {
    delete _subScript;
    _subScript = script;
    if (_subScript)
        _subScript->Start();
}

void ZarnLogic::PlaceQuestionWords(int /*index*/) {}
void ZarnLogic::RemoveQuestionWordsFast() {}
int ZarnLogic::GetQuestionWordRate() { return _questionWordRate; }
int ZarnLogic::GetRemoveWordRate() { return _questionRemoveWordRate; }
CastMemberTextImage* ZarnLogic::GetWordMember(int index) {
    return index >= 0 && index < WORD_SLOTS ? _questionWords[index] : nullptr;
}

void ZarnLogic::ReceiveMode(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveQuestion(const std::wstring& /*message*/) {}
void ZarnLogic::ReceiveSurveyQuestion(const std::wstring& /*message*/) {}
void ZarnLogic::ReceiveRightAnswer(const std::wstring& /*player*/, const std::wstring& /*questionId*/,
                                   const std::wstring& /*answerId*/) {}
void ZarnLogic::SetPlayerFinished(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveAllPlayersFinished(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveRoundOver(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveGameOver(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveRoundProgress(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveRushpotScores(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveRatings(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveInGame(const std::vector<std::wstring>& /*fields*/) {}
void ZarnLogic::ReceiveAward(const std::vector<std::wstring>& /*fields*/) {}

void ZarnLogic::ShowAnswerAsChat(const std::wstring& /*name*/, const std::wstring& /*answer*/) {}
std::wstring ZarnLogic::GetCurrentQuestionId() {
    return _currentQuestion ? _currentQuestion->GetId() : std::wstring();
}
void ZarnLogic::AdvanceToPendingQuestion() {}
void ZarnLogic::AdvanceQuestionSlot() {}
void ZarnLogic::LaunchSurveyQuestion(int /*seconds*/, int /*ownerState*/) {}
void ZarnLogic::ClearRoundProgress() { _roundProgress.clear(); }
bool ZarnLogic::IsSoloGame() { return false; }
bool ZarnLogic::GetPlayerRecordFlag(const std::wstring& /*player*/) { return false; }
int ZarnLogic::GetTeamPlayerCount(int /*team*/) { return 0; }
void ZarnLogic::SetSoloWinners() {}
void ZarnLogic::SetTeamWinners(int /*team*/, bool /*winner*/) {}
int ZarnLogic::GetAnswerCount() { return _currentQuestion ? _currentQuestion->GetAnswerCount() : 0; }
void ZarnLogic::ClearTypedAnswer() { _typedAnswer.clear(); }
void ZarnLogic::SubmitAnswer() {}
void ZarnLogic::PassPressed() {}
int ZarnLogic::GetAnswerTime() { return 15; }
void ZarnLogic::EnableAnswerInput() {}
void ZarnLogic::LockAnswerInput() {}
void ZarnLogic::ShowAnswerInput(int /*mode*/) {}
void ZarnLogic::HideAnswerButtons() {}
void ZarnLogic::ClearAnswerText() {}
