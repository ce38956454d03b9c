/*
 * Runs a score counter as a small state machine on top of an animated image. AddPoints and
 * TransferPoints only prepare the amount, the pace and the target, then enter a state named in the
 * animation file; the counting itself happens in DoState, where a step state changes the score,
 * redraws, sounds and schedules itself again until nothing is left, then moves to its done state.
 * Both runs share _score, _stepTime and _fewPoints, so the preparing method has to set these
 * before the first step.
 */
#include "game/CastMemberRoundScore.h"

#include "framework/audio/Sound.h"
#include "game/BoardWidget.h"
#include "game/CastMemberGameScore.h"
#include "shell/ZarnMPScript.h"

#include <algorithm>
#include <climits>
#include <new>

using board::Define;
using board::DefineInt;

namespace {

// Adds in 64 bits and clamps, because overflow of a plain int is undefined: INT_MAX plus 1 stays
// INT_MAX.
int SaturatedAdd(int a, int b) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

} // namespace

CastMemberRoundScore::CastMemberRoundScore(ZarnMPScript* mainScript, const std::wstring& configPath,
                                           CueListener* cueListener, RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _mainScript(mainScript) {
    const Color shadowColor =
        board::DefineColor(this, L"TEXT_SHADOW_COLOR_R", L"TEXT_SHADOW_COLOR_G", L"TEXT_SHADOW_COLOR_B");
    const int shadowX = DefineInt(this, L"TEXT_SHADOW_DISTX");
    const int shadowY = DefineInt(this, L"TEXT_SHADOW_DISTY");
    const int shadowAlpha = DefineInt(this, L"TEXT_SHADOW_ALPHA");
    const int textAlpha = DefineInt(this, L"TEXT_ALPHA");
    _pulseTimeUp = DefineInt(this, L"PULSE_TIME_UP");
    _pulseTimeDown = DefineInt(this, L"PULSE_TIME_DOWN");
    _pulseScaleUp = static_cast<float>(Define(this, L"PULSE_SCALE_UP").AsDouble());
    _secondsToPulse = DefineInt(this, L"SECONDS_TO_PULSE");
    const int priority = DefineInt(this, L"PRIORITY");
    const std::wstring digits = Define(this, L"IMAGE_NUMS").AsString();

    // Not shown explicitly and not drawn before state 0: the file keeps the widget off the
    // board until then.
    auto makeDigit = [&](const wchar_t* name) -> CastMemberImage* {
        auto* d = new (std::nothrow) CastMemberImage(GetCast(), digits, GetX(), GetY(), priority, false);
        if (!d)
            return nullptr;
        d->SetAlpha(textAlpha);
        d->SetDropShadow(shadowX, shadowY, shadowColor, shadowAlpha);
        d->DeleteOnRemovedFromCast(DeleteOnRemovedFromCast());
        d->UseSmoothing(UsesSmoothing());
        d->SetName(name);
        return d;
    };
    _hundredsDigit = makeDigit(L"CastMemberRoundScore::__hundredsDigit");
    _tensDigit = makeDigit(L"CastMemberRoundScore::_tensDigit");
    _onesDigit = makeDigit(L"CastMemberRoundScore::_onesDigit");

    SetRemoveListener(mainScript ? static_cast<RemoveListener*>(mainScript) : nullptr);
}

CastMemberRoundScore::~CastMemberRoundScore() = default;

void CastMemberRoundScore::UpdateDigits() {
    board::ShowScore(_hundredsDigit, _tensDigit, _onesDigit, _score);
}

int CastMemberRoundScore::StepTimeFor(int amount) const {
    // Avoids a division by zero and gives an empty run the shortest pace.
    if (amount <= 0)
        return 1;
    // With ADD_POINTS_TIME at 1000, 30 points give 33 a step; 4000 points would give 0, which is
    // raised to 1. Transfers use the same setting.
    return std::max(1, DefineInt(this, L"ADD_POINTS_TIME") / amount);
}

// Reads the score after the step has changed it. Counting from 12 to 22 by ones sounds at 15 and
// 20 only, while a run of six points or fewer sounds at every step.
void CastMemberRoundScore::PlayStepSound() const {
    if (_score % 5 == 0 || _fewPoints)
        Sound::Play(L"AU_QUESTION_SCORE_CHANGED", nullptr, -1, 1);
}

void CastMemberRoundScore::AddPoints(int count, int step) {
    // A count or step of 0 or less moves nothing (a negative pair would count for ever).
    const long long amount = count > 0 && step > 0 ? static_cast<long long>(count) * step : 0;
    _step = step;
    // The product of two ints fits in 64 bits but perhaps not in an int, so it is capped before it
    // is stored.
    _pending = static_cast<int>(std::min<long long>(amount, INT_MAX));
    _fewPoints = _pending <= 6;
    _stepTime = StepTimeFor(_pending);
    ChangeState(DefineInt(this, L"ADD_POINTS_STATE"));
}

void CastMemberRoundScore::TransferPoints(CastMemberGameScore* target) {
    _target = target;
    // The raw pointer cannot tell whether the target still exists; the weak token can. A null
    // target gets an empty token, which counts as expired.
    _targetLife = target ? target->LifeToken() : std::weak_ptr<int>();
    // Fixed once from the starting score, so a long transfer does not begin to sound at every step
    // when its last six points are reached.
    _fewPoints = _score <= 6;
    _stepTime = StepTimeFor(_score);
    ChangeState(DefineInt(this, L"REMOVE_POINTS_STATE"));
}

void CastMemberRoundScore::DoState(int state) {
    switch (state) {
    case SHOWN_STATE:
        UpdateDigits();
        break;
    case ADD_STEP_STATE:
        // AddPoints(3, 10) leaves 30 pending; three visits bring it to 20, 10 and 0, and a fourth
        // finds nothing left and goes to the done state, one step time after the last points.
        if (_pending > 0 && _step > 0) {
            _score = SaturatedAdd(_score, _step);
            UpdateDigits();
            PlayStepSound();
            _pending -= _step;
            ChangeState(ADD_STEP_STATE, _stepTime);
        } else {
            // A capped amount need not be a multiple of the step, so the last step can take the
            // pending count below zero; this sets it back.
            _pending = 0;
            ChangeState(ADD_DONE_STATE);
        }
        break;
    case TRANSFER_STEP_STATE:
        // A score of 0 or less ends the transfer at once.
        if (_score > 0) {
            _score -= 1;
            UpdateDigits();
            PlayStepSound();
            // Each point taken here is added there: 3 and 40 become 2 and 41, then 1 and 42, then
            // 0 and 43. If the target is gone, the countdown still runs to its end, so the done
            // state is reached either way.
            if (_target && !_targetLife.expired()) {
                _target->SetScore(SaturatedAdd(_target->GetScore(), 1));
                _target->UpdateDigits();
            }
            ChangeState(TRANSFER_STEP_STATE, _stepTime);
        } else {
            ChangeState(TRANSFER_DONE_STATE);
        }
        break;
    default:
        break;
    }
    // Runs last for every state, including those not handled above, so the digits are up to date
    // before the base class takes its turn.
    CastMemberImage::DoState(state);
}

void CastMemberRoundScore::SetCast(Cast* cast) {
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->SetCast(cast);
    CastMember::SetCast(cast);
}

void CastMemberRoundScore::OnMove(int x, int y, bool) {
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->Move(x, y, false);
}

void CastMemberRoundScore::MoveEnded() {
    board::FollowMoveEnded(this);
    CastMemberImage::MoveEnded();
}

// Replaces the TEXT_ALPHA that the digits were built with.
void CastMemberRoundScore::OnAlpha(int alpha) {
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->SetAlpha(alpha);
}

void CastMemberRoundScore::OnScale() {
    for (CastMemberImage* d : {_hundredsDigit, _tensDigit, _onesDigit})
        if (d)
            d->SetScale(GetScale(), 0);
}

void CastMemberRoundScore::DeleteDigits() {
    board::DeleteChild(_hundredsDigit);
    board::DeleteChild(_tensDigit);
    board::DeleteChild(_onesDigit);
}
