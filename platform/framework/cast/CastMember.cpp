/*
 * Animates a member's place, alpha, scale and image frame over time. Setters such as MoveTo and
 * FadeShow, or RunAnimState for a whole described step, fill in tracks; Update then enters a due
 * state and lets RunTracks compute each value from the time elapsed, so slow frames skip ahead
 * instead of falling behind. Hooks and listeners may delete the member in the middle of this, so a
 * life token is tested after them, and a false result means the member must not be touched again.
 */
#include "framework/cast/CastMember.h"

#include "framework/cast/Cast.h"
#include "framework/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace fw {

double ApplyEase(Ease ease, double t) {
    // The clamp makes a late frame land exactly on the end value. At t = 0.25, In gives 0.0625,
    // Out 0.4375 and InOut 0.125.
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
    case Ease::In:
        return t * t;
    case Ease::Out:
        return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::InOut:
        return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
    case Ease::Linear:
    default:
        return t;
    }
}

int AnimState::Length() const {
    // A given duration wins even when it is shorter than the tracks; they run on past the end it
    // sets. Otherwise the longest track counts: a move of 100 + 400 and a fade of 0 + 300 give
    // 500.
    if (duration >= 0)
        return duration;
    int len = 0;
    if (hasMove)
        len = std::max(len, moveDelay + moveTime);
    if (hasAlpha)
        len = std::max(len, alphaDelay + alphaTime);
    if (hasScale)
        len = std::max(len, scaleDelay + scaleTime);
    // Looping frames have no end and add nothing. Frames 2 to 5 at 80 each take 4 * 80 = 320.
    if (hasFrames && !framesLoop)
        len = std::max(len, (std::abs(frameLast - frameFirst) + 1) * frameTime);
    return len;
}

} // namespace fw

namespace {
int Lerp(double a, double b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }
// The signed difference keeps this right when the clock wraps: now 0x10 against when 0xFFFFFFF0
// gives 32, so it is reached. The two times must lie less than 2^31 apart.
bool Reached(unsigned now, unsigned when) { return static_cast<int32_t>(now - when) >= 0; }
} // namespace

namespace {
// Counts up from 1 and is not lowered on deletion, so a new member at a reused address still has a
// different serial.
uint64_t g_serials = 0;
} // namespace

CastMember::CastMember() : _serial(++g_serials) {}

CastMember::~CastMember() {
    // Tokens expire before anything else is torn down, so code reached from here already sees the
    // member as gone.
    _life.reset();
    if (_cast)
        _cast->Detach(this);
    _cast = nullptr;
}

// Just a request: DoState runs from Update once the delay is over, not inside this call.
void CastMember::ChangeState(int state, int delayMs) { _slot.Request(state, delayMs, GameTime::Time()); }

void CastMember::DoState(int) {}

void CastMember::Move(int x, int y, bool flag) {
    _x = x;
    _y = y;
    // Ends a running MoveTo without calling MoveEnded.
    _move.active = false;
    OnMove(x, y, flag);
}

void CastMember::MoveTo(int x, int y, unsigned ms, bool easeOut, float) {
    // Without a duration the member jumps now, and MoveEnded is not called.
    if (ms == 0) {
        Move(x, y, false);
        return;
    }
    _move.active = true;
    _move.start = GameTime::Time();
    _move.length = ms;
    // Starts from the present place, so a new target given in mid-move causes no jump.
    _move.from = _x;
    _move.from2 = _y;
    _move.to = x;
    _move.to2 = y;
    _move.ease = easeOut ? fw::Ease::Out : fw::Ease::Linear;
}

void CastMember::SetAlpha(int alpha) {
    _alphaTrack.active = false;
    // Also cancels the hiding that a FadeHide still had pending.
    _hideAfterAlpha = false;
    _alpha = std::clamp(alpha, 0, 255);
    OnAlpha(_alpha);
}

void CastMember::SetScale(float scale, unsigned ms) {
    // A listener waiting on an earlier ScaleTo is dropped without its cue.
    _scaleListener = nullptr;
    if (ms == 0) {
        _scaleTrack.active = false;
        _scale = scale;
        OnScale();
        return;
    }
    _scaleTrack.active = true;
    _scaleTrack.start = GameTime::Time();
    _scaleTrack.length = ms;
    _scaleTrack.from = _scale;
    _scaleTrack.to = scale;
    _scaleTrack.ease = fw::Ease::Linear;
}

void CastMember::ScaleTo(float scale, unsigned ms, CueListener* listener, int cue) {
    SetScale(scale, ms);
    // Set after SetScale, which clears it.
    _scaleListener = listener;
    _scaleCue = cue;
    if (ms == 0 && listener) {
        // An immediate scale cues before this function returns. The field is cleared first, so a
        // ScaleTo started by the listener keeps its own, and the member is not used afterwards as
        // the listener may delete it.
        _scaleListener = nullptr;
        listener->Cue(this, cue, 0);
    }
}

int CastMember::GetW() const { return static_cast<int>(std::lround(GetNaturalW() * _scale)); }
int CastMember::GetH() const { return static_cast<int>(std::lround(GetNaturalH() * _scale)); }

Rectangle CastMember::GetTotalScreenRect() const {
    Rectangle r(_x, _y, GetW(), GetH());
    // The box grows to cover the shadow. A 100 x 50 member at (20, 20) with offset (-4, 6) gives x
    // 16, y 20, w 104, h 56.
    if (_shadow) {
        r.w += std::abs(_shadowOffset.x);
        r.h += std::abs(_shadowOffset.y);
        if (_shadowOffset.x < 0)
            r.x += _shadowOffset.x;
        if (_shadowOffset.y < 0)
            r.y += _shadowOffset.y;
    }
    return r;
}

void CastMember::Show() { _visible = true; }
void CastMember::Hide() { _visible = false; }

void CastMember::FadeShow(unsigned ms) {
    // A hidden member starts from black-out alpha 0; a visible one goes on from its present alpha,
    // so a FadeHide can be turned around smoothly.
    if (!_visible) {
        _alpha = 0;
        Show();
    }
    _alphaTrack.active = true;
    _alphaTrack.start = GameTime::Time();
    _alphaTrack.length = ms;
    _alphaTrack.from = _alpha;
    _alphaTrack.to = 255;
    _alphaTrack.ease = fw::Ease::Linear;
    _hideAfterAlpha = false;
}

void CastMember::FadeHide(unsigned ms) {
    _alphaTrack.active = true;
    _alphaTrack.start = GameTime::Time();
    _alphaTrack.length = ms;
    _alphaTrack.from = _alpha;
    _alphaTrack.to = 0;
    _alphaTrack.ease = fw::Ease::Linear;
    // The member stays visible until RunTracks finishes the fade and hides it. Its alpha is then
    // 0, which FadeShow or SetAlpha raises again.
    _hideAfterAlpha = true;
}

void CastMember::SetCast(Cast* cast) {
    if (cast == _cast)
        return;
    // The old cast lets go before the new one attaches, so the member is never in two lists.
    if (_cast)
        _cast->Detach(this);
    _cast = cast;
    if (_cast)
        _cast->Attach(this);
}

void CastMember::SetPriority(int priority, bool) {
    _priority = priority;
    // The sort is put off until the list is next needed in order, so a priority may change while
    // the cast is walking its members.
    if (_cast)
        _cast->MarkUnsorted();
}

void CastMember::SetDropShadow(int dx, int dy, Color color, int alpha) {
    _shadow = true;
    _shadowOffset = Point(dx, dy);
    _shadowColor = color;
    _shadowAlpha = std::clamp(alpha, 0, 255);
}

void CastMember::SetDropShadow(Point offset, Color color, int alpha) {
    SetDropShadow(offset.x, offset.y, color, alpha);
}

bool CastMember::MouseDown(int, int, int) { return false; }

// Uses the scaled size without the shadow, so a click on the shadow misses.
bool CastMember::Contains(int x, int y) const { return Rectangle(_x, _y, GetW(), GetH()).Contains(x, y); }

void CastMember::Draw(Canvas*, int) {}

// Freezes the member at its present values and drops pending cues and sounds unfired. A state
// already requested in _slot is kept.
void CastMember::StopTracks() {
    _move.active = false;
    _alphaTrack.active = false;
    _scaleTrack.active = false;
    _frames.active = false;
    _scaleListener = nullptr;
    _hideAfterAlpha = false;
    _animActive = false;
    _animEndDone = true;
    _cues.clear();
    _endCues.clear();
    _sounds.clear();
    _next = fw::AnimState::Next::None;
}

void CastMember::RunAnimState(const fw::AnimState& st, unsigned now) {
    // Hide comes before show, so a step with both ends visible.
    if (st.hide)
        Hide();
    if (st.show)
        Show();
    if (!st.image.empty())
        ApplyImage(st.image);
    if (st.hasFrame)
        ApplyFrame(st.column, st.row);
    if (st.hasPriority)
        SetPriority(st.priority);
    // The place is set before the move is read, so a move without a given start begins here: pos
    // (100, 50) with a relative move of (20, 0) ends at (120, 50).
    if (st.hasPos) {
        _x = st.pos.x;
        _y = st.pos.y;
        _move.active = false;
        OnMove(_x, _y, false);
    }
    if (st.hasMove) {
        _move.active = true;
        // Until the delay is over the member stays where it is, even when another start point is
        // given.
        _move.start = now + static_cast<unsigned>(std::max(0, st.moveDelay));
        _move.length = static_cast<unsigned>(std::max(0, st.moveTime));
        Point from = st.moveFromGiven ? st.moveFrom : Point(_x, _y);
        Point to = st.moveRelative ? Point(from.x + st.moveTo.x, from.y + st.moveTo.y) : st.moveTo;
        _move.from = from.x;
        _move.from2 = from.y;
        _move.to = to.x;
        _move.to2 = to.y;
        _move.ease = st.ease;
    }
    if (st.hasAlpha) {
        _alphaTrack.active = true;
        _alphaTrack.start = now + static_cast<unsigned>(std::max(0, st.alphaDelay));
        _alphaTrack.length = static_cast<unsigned>(std::max(0, st.alphaTime));
        // The start alpha is read now, not when the delay ends.
        _alphaTrack.from = st.alphaFromGiven ? st.alphaFrom : _alpha;
        _alphaTrack.to = st.alphaTo;
        _alphaTrack.ease = st.ease;
        _hideAfterAlpha = false;
    }
    if (st.hasScale) {
        _scaleTrack.active = true;
        _scaleTrack.start = now + static_cast<unsigned>(std::max(0, st.scaleDelay));
        _scaleTrack.length = static_cast<unsigned>(std::max(0, st.scaleTime));
        _scaleTrack.from = st.scaleFromGiven ? st.scaleFrom : _scale;
        _scaleTrack.to = st.scaleTo;
        _scaleTrack.ease = st.ease;
        _scaleListener = nullptr;
    }
    if (st.hasFrames) {
        _frames.active = true;
        _frames.start = now;
        _frames.first = st.frameFirst;
        _frames.last = st.frameLast;
        _frames.row = st.frameRow;
        // At least 1, because RunTracks divides by it.
        _frames.time = std::max(1, st.frameTime);
        _frames.loop = st.framesLoop;
        // No column shown yet, so the first frame is applied even if the image already stands on
        // it.
        _frames.shown = -1;
    }
    _animActive = true;
    _animStart = now;
    _animEnd = now + static_cast<unsigned>(st.Length());
    _animEndDone = false;
    // Cues left from the previous step are dropped unfired. The stable sorts below keep cues of
    // equal time in the order they were listed.
    _cues.clear();
    _endCues.clear();
    for (const auto& c : st.cues)
        (c.atEnd ? _endCues : _cues).push_back(c);
    std::stable_sort(_cues.begin(), _cues.end(),
                     [](const fw::AnimCue& a, const fw::AnimCue& b) { return a.when < b.when; });
    _sounds = st.sounds;
    std::stable_sort(_sounds.begin(), _sounds.end(),
                     [](const fw::AnimState::SoundCue& a, const fw::AnimState::SoundCue& b) {
                         return a.when < b.when;
                     });
    _next = st.next;
    _nextState = st.nextState;
    _nextDelay = st.nextDelay;
}

bool CastMember::Update(unsigned now) {
    std::weak_ptr<int> token = _life;
    int entered = -1;
    if (_slot.Take(now, entered)) {
        // Must come before DoState, or it would wipe out the tracks the new state sets up.
        StopTracks();
        DoState(entered);
        if (!Alive(token))
            return false;
    }
    // Runs in the same frame as the state change, so undelayed tracks and cues at time 0 take
    // effect at once.
    if (!RunTracks(now))
        return false;
    OnFrame(now);
    return Alive(token);
}

bool CastMember::FireCue(const fw::AnimCue& cue) {
    CueListener* l = _cueListener;
    if (!l)
        return true;
    // Taken before the call, since a deleted member has no _life left to ask.
    std::weak_ptr<int> token = _life;
    if (cue.point)
        l->CuePoint(this, cue.code, cue.value);
    else
        l->Cue(this, cue.code, cue.value);
    return Alive(token);
}

bool CastMember::RunTracks(unsigned now) {
    std::weak_ptr<int> token = _life;
    if (_move.active && Reached(now, _move.start)) {
        unsigned dt = now - _move.start;
        // A zero length counts as finished. With length 400, 100 elapsed and Out easing, t is 0.25
        // and e 0.4375, so a move from 0 to 80 stands at 35.
        double t = _move.length ? static_cast<double>(dt) / _move.length : 1.0;
        bool done = t >= 1.0;
        double e = fw::ApplyEase(_move.ease, t);
        _x = Lerp(_move.from, _move.to, e);
        _y = Lerp(_move.from2, _move.to2, e);
        // Cleared before the hooks run, so a move started in MoveEnded is not switched off again.
        if (done)
            _move.active = false;
        OnMove(_x, _y, false);
        if (!Alive(token))
            return false;
        if (done) {
            MoveEnded();
            if (!Alive(token))
                return false;
        }
    }
    if (_alphaTrack.active && Reached(now, _alphaTrack.start)) {
        unsigned dt = now - _alphaTrack.start;
        double t = _alphaTrack.length ? static_cast<double>(dt) / _alphaTrack.length : 1.0;
        bool done = t >= 1.0;
        // Clamped because a step may give alphas outside 0..255.
        _alpha = std::clamp(Lerp(_alphaTrack.from, _alphaTrack.to, fw::ApplyEase(_alphaTrack.ease, t)), 0, 255);
        if (done)
            _alphaTrack.active = false;
        OnAlpha(_alpha);
        if (!Alive(token))
            return false;
        if (done && _hideAfterAlpha) {
            _hideAfterAlpha = false;
            Hide();
        }
    }
    if (_scaleTrack.active && Reached(now, _scaleTrack.start)) {
        unsigned dt = now - _scaleTrack.start;
        double t = _scaleTrack.length ? static_cast<double>(dt) / _scaleTrack.length : 1.0;
        bool done = t >= 1.0;
        double e = fw::ApplyEase(_scaleTrack.ease, t);
        _scale = _scaleTrack.from + (_scaleTrack.to - _scaleTrack.from) * e;
        if (done)
            _scaleTrack.active = false;
        OnScale();
        if (!Alive(token))
            return false;
        if (done && _scaleListener) {
            CueListener* l = _scaleListener;
            // Cleared before the cue, so a listener that starts another ScaleTo keeps the one it
            // sets.
            _scaleListener = nullptr;
            l->Cue(this, _scaleCue, 0);
            if (!Alive(token))
                return false;
        }
    }
    if (_frames.active && Reached(now, _frames.start)) {
        int count = std::abs(_frames.last - _frames.first) + 1;
        // Frames 5 down to 2 at 100 each: after 250 the step is 2 and the column 3. A loop wraps
        // at count, while a single run holds on the last frame.
        int step = static_cast<int>((now - _frames.start) / static_cast<unsigned>(_frames.time));
        bool done = false;
        if (_frames.loop)
            step %= count;
        else if (step >= count - 1) {
            step = count - 1;
            done = true;
        }
        int dir = _frames.last >= _frames.first ? 1 : -1;
        int column = _frames.first + dir * step;
        if (column != _frames.shown) {
            _frames.shown = column;
            ApplyFrame(column, _frames.row);
        }
        // The last frame begins at step count - 1 but the track stays active for its full time
        // too: with four frames of 100, shown from 300 and done at 400.
        if (done && Reached(now, _frames.start + static_cast<unsigned>(count * _frames.time)))
            _frames.active = false;
    }
    // Moves and fades started on their own have no cues, sounds or next step.
    if (!_animActive)
        return true;

    while (!_sounds.empty() && Reached(now, _animStart + static_cast<unsigned>(_sounds.front().when))) {
        std::wstring id = _sounds.front().id;
        // Taken off the list before it plays, so it cannot play twice.
        _sounds.erase(_sounds.begin());
        PlayCueSound(id);
        if (!Alive(token))
            return false;
    }
    // Timed cues up to the end first, then the end, then any cue timed after the end.
    auto fireDue = [&](unsigned limit) {
        while (!_cues.empty() && Reached(limit, _animStart + static_cast<unsigned>(_cues.front().when))) {
            // Copied and removed first, because the listener may clear or refill _cues.
            fw::AnimCue cue = _cues.front();
            _cues.erase(_cues.begin());
            if (!FireCue(cue))
                return false;
            if (!_animActive) // a listener entered nothing, but tracks may have been dropped
                return true;
        }
        return true;
    };
    // With the end at 500, cues at 450 and 600 and a frame arriving at 700, the order is 450, the
    // end, then 600.
    bool endReached = !_animEndDone && Reached(now, _animEnd);
    if (!fireDue(endReached ? _animEnd : now))
        return false;
    // Tested again, since a cue just fired may have stopped the animation.
    if (endReached && _animActive && !_animEndDone) {
        _animEndDone = true;
        fw::AnimState::Next next = _next;
        if (next == fw::AnimState::Next::State)
            _slot.Request(_nextState, _nextDelay, now);
        else if (next == fw::AnimState::Next::Hide)
            Hide();
        std::vector<fw::AnimCue> endCues;
        // Moved to a local list, so a step started by a listener can fill _endCues without
        // disturbing this loop.
        endCues.swap(_endCues);
        for (const auto& c : endCues)
            if (!FireCue(c))
                return false;
        // Removal comes last, so the end cues still find the member in its cast.
        if (next == fw::AnimState::Next::Remove && _cast) {
            Cast* cast = _cast;
            cast->Remove(this, true);
            // The remove listener may already have deleted the member; without this test it would
            // be deleted twice.
            if (!Alive(token))
                return false;
            if (_deleteOnRemove) {
                delete this;
                return false;
            }
        }
    }
    // The animation stays active after its end, so cues timed later still fire, in this frame or a
    // following one.
    if (_animActive && !fireDue(now))
        return false;
    return true;
}
