/*
 * Runs a countdown as four states counted from _countdownState, called k here: k starts the count,
 * k + 1 shows a number and ticks, k + 2 ends the pulse and picks the next step, and k + 3 tells
 * the main script that time is up. The time left is worked out from _endTime at each use, so a
 * slow frame delays a tick without moving the end. The two digits are cast members of their own
 * that follow the timer's cast, position and scale through the overrides here.
 */
#include "game/CastMemberCountdownTimer.h"

#include "framework/audio/Sound.h"
#include "framework/core/Clock.h"
#include "game/BoardWidget.h"
#include "game/ZarnLogic.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <algorithm>
#include <new>

using board::Define;
using board::DefineInt;

namespace {

constexpr int TICK_MS = 1000;
constexpr int EXPIRY_DELAY_MS = 100;
// Used when the file's counting states would run into the timer's other states.
constexpr int FALLBACK_COUNTDOWN_STATE = 10;

// The count uses the four states k to k + 3; k = 98 would cover 98 to 101 and so collide with
// state 100.
bool Overlaps(int k, int state) {
    return state >= k && state <= k + 3;
}

ZarnLogic* ApplicationLogic() {
    ZarnMP* app = TheApp();
    ZarnMPScript* script = app ? app->GetScript() : nullptr;
    return script ? script->GetLogic() : nullptr;
}

} // namespace

CastMemberCountdownTimer::CastMemberCountdownTimer(ZarnMPScript* mainScript, const std::wstring& configPath,
                                                   CueListener* cueListener, RemoveListener* removeListener)
    : CastMemberImage(configPath, nullptr, cueListener, removeListener), _mainScript(mainScript) {
    const int blue = DefineInt(this, L"TEXT_SHADOW_COLOR_B");
    const int green = DefineInt(this, L"TEXT_SHADOW_COLOR_G");
    const int red = DefineInt(this, L"TEXT_SHADOW_COLOR_R");
    _shadowColor = Color(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255), 255);
    const int distY = DefineInt(this, L"TEXT_SHADOW_DISTY");
    const int distX = DefineInt(this, L"TEXT_SHADOW_DISTX");
    _shadowOffset = Point(distX, distY);
    _shadowAlpha = DefineInt(this, L"TEXT_SHADOW_ALPHA");
    _textAlpha = DefineInt(this, L"TEXT_ALPHA");
    // A pulse of a second or more would otherwise make the ticks come faster than once a second.
    _pulseTimeUp = std::clamp(DefineInt(this, L"PULSE_TIME_UP"), 0, TICK_MS);
    _pulseTimeDown = std::max(0, DefineInt(this, L"PULSE_TIME_DOWN"));
    _pulseScaleUp = static_cast<float>(Define(this, L"PULSE_SCALE_UP").AsDouble());
    _secondsToPulse = DefineInt(this, L"SECONDS_TO_PULSE");
    _countdownState = DefineInt(this, L"COUNTDOWN_STATE");
    if (Overlaps(_countdownState, 0) || Overlaps(_countdownState, 1) ||
        Overlaps(_countdownState, LEAVE_STATE)) {
        DebugVar(-1, L"CastMemberCountdownTimer - COUNTDOWN_STATE %d runs into states 0, 1 or 100; using %d",
                 _countdownState, FALLBACK_COUNTDOWN_STATE);
        _countdownState = FALLBACK_COUNTDOWN_STATE;
    }
    const int digitPriority = static_cast<int>(Define(this, L"PRIORITY").AsDouble() - 1);

    auto makeDigit = [&](int offset, const wchar_t* name) -> CastMemberImage* {
        const std::wstring digits = Define(this, L"IMAGE_NUMS").AsString();
        auto* d = new (std::nothrow)
            CastMemberImage(GetCast(), digits, GetX() + offset, GetY() + DIGIT_DROP, digitPriority, false);
        if (!d)
            return nullptr;
        d->SetName(name);
        PlaceDigit(d, GetX(), offset);
        d->SetFrame(0, 0);
        d->SetAlpha(_textAlpha);
        d->SetDropShadow(_shadowOffset.x, _shadowOffset.y, _shadowColor, _shadowAlpha);
        d->DeleteOnRemovedFromCast(DeleteOnRemovedFromCast());
        d->UseSmoothing(UsesSmoothing());
        return d;
    };
    _tensDigit = makeDigit(TENS_OFFSET, L"CastMemberCountdownTimer::_tensDigit");
    _onesDigit = makeDigit(ONES_OFFSET, L"CastMemberCountdownTimer::_onesDigit");
}

CastMemberCountdownTimer::~CastMemberCountdownTimer() = default;

// The offset grows with the digit's scale, so the pair spreads as it swells: an offset of 20 at
// scale 1.5 puts the digit 30 pixels from baseX. The digit's y is left as it is.
void CastMemberCountdownTimer::PlaceDigit(CastMemberImage* digit, int baseX, int offset) {
    if (!digit)
        return;
    const int x = static_cast<int>(baseX + static_cast<double>(offset) * digit->GetScale());
    digit->Move(x, digit->GetY(), true);
}

void CastMemberCountdownTimer::ShowSeconds(int seconds) {
    // There are only two digits: 125 seconds stand as 99 until the time left falls below that.
    const int s = std::clamp(seconds, 0, 99);
    if (_tensDigit)
        _tensDigit->SetFrame(s / 10, 0);
    if (_onesDigit)
        _onesDigit->SetFrame(s % 10, 0);
}

void CastMemberCountdownTimer::Start(int seconds) {
    _seconds = seconds;
    _endTime = fw::Ticks() + static_cast<unsigned>(seconds) * 1000u;
    // The digits show the new time from the first frame of any arrival, not the last count.
    ShowSeconds(seconds);
}

// State k calls Start again with the same _seconds, so the full time runs from that state, however
// long ago Start was called.
void CastMemberCountdownTimer::StartCountdown() {
    ChangeState(_countdownState);
}

int CastMemberCountdownTimer::ShownSeconds() const {
    const int32_t left = static_cast<int32_t>(_endTime - fw::Ticks());
    // Rounds up, so a number stands until its second is used up: 2001 ms left show 3, 2000 show 2,
    // and 0 appears only at the end.
    return left <= 0 ? 0 : (left + 999) / 1000;
}

int CastMemberCountdownTimer::ToNextSecond() const {
    const int32_t left = static_cast<int32_t>(_endTime - fw::Ticks());
    // The wait until ShownSeconds drops by one: 2500 ms left give 2499 % 1000 + 1 = 500, and 3000
    // give a full 1000, never 0 while time is left.
    return left <= 0 ? 0 : (left - 1) % 1000 + 1;
}

int CastMemberCountdownTimer::GetSecondsLeft() const {
    // Signed difference: right across a wrap of the tick count.
    const int32_t left = static_cast<int32_t>(_endTime - fw::Ticks());
    if (left < 0)
        return 0;
    return left / 1000 + 1;
}

void CastMemberCountdownTimer::DoState(int state) {
    const int k = _countdownState;
    // Held weakly, so it can tell after the Cue call below whether this object still exists.
    std::weak_ptr<int> life = LifeToken();
    if (state == 0) {
        _endTime = fw::Ticks() + static_cast<unsigned>(_seconds) * 1000u;
        ShowSeconds(_seconds);
    } else if (state == k) {
        Sound::Init(L"AU_COUNTDOWN_FINAL_TICKS");
        Sound::Init(L"AU_COUNTDOWN_EXPIRED");
        _voicePlayed = false;
        _expired = false;
        Start(_seconds);
        _shown = _seconds;
        ChangeState(k + 1, ToNextSecond());
    } else if (state == k + 1) {
        const int s = ShownSeconds();
        ShowSeconds(s);
        _shown = s;
        // The voice starts when the display reads 6, and the flag keeps a second visit at 6 from
        // repeating it; state k clears it for the next count.
        if (s == 6 && !_voicePlayed) {
            _voicePlayed = true;
            const int channel = Sound::PlayOneOf(L"VO_CLOCK_RUN_OUT", nullptr, -1, 1, false);
            if (ZarnLogic* logic = ApplicationLogic())
                logic->_clockVoiceChannel = channel;
        }
        if (s <= _secondsToPulse) {
            Sound::Play(L"AU_COUNTDOWN_FINAL_TICKS", nullptr, -1, 1);
            ScaleTo(_pulseScaleUp, static_cast<unsigned>(_pulseTimeUp), nullptr, 0);
        } else {
            Sound::Play(L"AU_COUNTDOWN_TICKS", nullptr, -1, 1);
        }
        // The wait equals the growing time, so the pulse has its time to grow before k + 2 shrinks
        // it.
        ChangeState(k + 2, _pulseTimeUp);
    } else if (state == k + 2) {
        const int s = ShownSeconds();
        if (s <= _secondsToPulse)
            ScaleTo(1.0f, static_cast<unsigned>(_pulseTimeDown), nullptr, 0);
        // Each tick comes when the number changes, counted from the end time, so late frames
        // never add up to a skipped number; one that already changed ticks at once.
        if (s > 0) {
            ChangeState(k + 1, s < _shown ? 0 : ToNextSecond());
        } else {
            ShowSeconds(0);
            ChangeState(k + 3, EXPIRY_DELAY_MS);
        }
    } else if (state == k + 3) {
        // The flag lets one countdown report its end once, even if this state is entered again; it
        // is set before Cue because the timer may be gone afterwards.
        if (!_expired && _mainScript) {
            _expired = true;
            static_cast<CueListener*>(_mainScript)->Cue(this, 0, 0);
        }
    }
    // A listener of the notice may have deleted the timer.
    if (life.expired())
        return;
    CastMemberImage::DoState(state);
}

void CastMemberCountdownTimer::SetCast(Cast* cast) {
    if (_tensDigit)
        _tensDigit->SetCast(cast);
    if (_onesDigit)
        _onesDigit->SetCast(cast);
    CastMember::SetCast(cast);
}

void CastMemberCountdownTimer::OnMove(int x, int y, bool) {
    if (_tensDigit) {
        // PlaceDigit keeps a digit's y, so this Move has to set the new height first; PlaceDigit
        // then corrects x for the scale.
        _tensDigit->Move(x, y + DIGIT_DROP, false);
        PlaceDigit(_tensDigit, GetX(), TENS_OFFSET);
    }
    if (_onesDigit) {
        _onesDigit->Move(x, y + DIGIT_DROP, false);
        PlaceDigit(_onesDigit, GetX(), ONES_OFFSET);
    }
}

void CastMemberCountdownTimer::MoveEnded() {
    board::FollowMoveEnded(this);
    CastMemberImage::MoveEnded();
}

void CastMemberCountdownTimer::OnScale() {
    for (CastMemberImage* d : {_tensDigit, _onesDigit}) {
        if (!d)
            continue;
        // PlaceDigit reads the digit's own scale, so that must be set before the digit is placed.
        d->SetScale(GetScale(), 0);
        PlaceDigit(d, GetX(), d == _tensDigit ? TENS_OFFSET : ONES_OFFSET);
    }
}

// DeleteChild nulls each pointer, so a second call does nothing and later moves or scaling skip
// the digits.
void CastMemberCountdownTimer::DeleteDigits() {
    board::DeleteChild(_tensDigit);
    board::DeleteChild(_onesDigit);
}
