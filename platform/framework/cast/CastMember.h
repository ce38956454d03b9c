#pragma once
// The base of everything a cast shows: position, priority, visibility, alpha, scale, a
// one-slot state machine taken by the animation update, and the animation tracks
// (movement, alpha, scale, frames) with their cues.

#include "framework/cast/Listeners.h"
#include "framework/cast/StateSlot.h"
#include "framework/core/Debug.h"
#include "framework/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Cast;
class Canvas;
class CastMemberDialog;

namespace fw {

enum class Ease { Linear, In, Out, InOut };
double ApplyEase(Ease ease, double t);

// A cue an animation state emits: at a time from the state's start, or at its end.
struct AnimCue {
    int when = 0;      // ms from the state's start
    bool atEnd = false;
    bool point = true; // CuePoint (member, 13, value) or Cue (member, code, value)
    int code = 13;
    int value = 0;
};

// What a [State n] section of an animation file asks for.
struct AnimState {
    bool show = false, hide = false;
    bool hasPos = false;
    Point pos;
    std::wstring image;
    bool hasFrame = false;
    int column = 0, row = 0;
    bool hasPriority = false;
    int priority = 0;

    bool hasMove = false, moveFromGiven = false, moveRelative = false;
    Point moveFrom, moveTo;
    int moveTime = 0, moveDelay = 0;
    Ease ease = Ease::Linear;

    bool hasAlpha = false, alphaFromGiven = false;
    int alphaFrom = 255, alphaTo = 255, alphaTime = 0, alphaDelay = 0;

    bool hasScale = false, scaleFromGiven = false;
    double scaleFrom = 1.0, scaleTo = 1.0;
    int scaleTime = 0, scaleDelay = 0;

    bool hasFrames = false, framesLoop = false;
    int frameFirst = 0, frameLast = 0, frameRow = 0, frameTime = 0;

    int duration = -1; // -1: the end of the longest track
    std::vector<AnimCue> cues;
    struct SoundCue {
        std::wstring id;
        int when = 0;
    };
    std::vector<SoundCue> sounds;

    enum class Next { None, State, Hide, Remove } next = Next::None;
    int nextState = 0, nextDelay = 0;

    // The state's length: the duration key, else the end of its longest finite track.
    int Length() const;
};

} // namespace fw

class CastMember : public Debug {
public:
    CastMember();
    // Leaves its cast (telling no one) and drops every pointer to itself.
    ~CastMember() override;
    CastMember(const CastMember&) = delete;
    CastMember& operator=(const CastMember&) = delete;

    // One pending state change, taken by the animation update (one per frame).
    virtual void ChangeState(int state, int delayMs = 0);
    virtual int GetState() const { return _slot.State(); }
    int GetPrevState() const { return _slot.Prev(); }
    int GetNextState() const { return _slot.Next(); }
    // Runs when a state change is taken; the base does nothing.
    virtual void DoState(int state);

    // Sets the position at once, cancels a running move, then calls OnMove.
    void Move(int x, int y, bool flag = true);
    // A glide; easeOut eases the end of it.
    void MoveTo(int x, int y, unsigned ms, bool easeOut = false, float unused = 0.0f);
    virtual void OnMove(int /*x*/, int /*y*/, bool /*flag*/) {}
    virtual void MoveEnded() {}
    void SetAlpha(int alpha);
    int GetAlpha() const { return _alpha; }
    virtual void OnAlpha(int /*alpha*/) {}
    // ms 0: at once.
    void SetScale(float scale, unsigned ms = 0);
    // As SetScale; Cue (this, cue, 0) to the listener at its end.
    void ScaleTo(float scale, unsigned ms, CueListener* listener = nullptr, int cue = 0);
    float GetScale() const { return static_cast<float>(_scale); }
    virtual void OnScale() {}

    int GetX() const { return _x; }
    int GetY() const { return _y; }
    // The drawn size (natural size times the scale).
    virtual int GetW() const;
    virtual int GetH() const;
    // The natural, unscaled size.
    virtual int GetNaturalW() const { return 0; }
    virtual int GetNaturalH() const { return 0; }
    Rectangle GetTotalScreenRect() const;

    virtual void Show();
    virtual void Hide();
    bool IsVisible() const { return _visible; }
    void FadeShow(unsigned ms = 500);
    void FadeHide(unsigned ms = 500);

    // Joins that cast (leaving the old one); null detaches.
    virtual void SetCast(Cast* cast);
    Cast* GetCast() const { return _cast; }
    void SetPriority(int priority, bool resort = false);
    int GetPriority() const { return _priority; }
    void SetID(int id) { _id = id; }
    int GetID() const { return _id; }

    void SetDropShadow(int dx, int dy, Color color, int alpha);
    void SetDropShadow(Point offset, Color color, int alpha);
    bool HasDropShadow() const { return _shadow; }

    void UsePerPixelAccuracy(bool on) { _perPixel = on; }
    bool UsesPerPixelAccuracy() const { return _perPixel; }
    void UseSmoothing(bool on) { _smoothing = on; }
    bool UsesSmoothing() const { return _smoothing; }
    void DeleteOnRemovedFromCast(bool on) { _deleteOnRemove = on; }
    bool DeleteOnRemovedFromCast() const { return _deleteOnRemove; }
    void SetRemoveListener(RemoveListener* listener) { _removeListener = listener; }
    RemoveListener* GetRemoveListener() const { return _removeListener; }
    void SetCueListener(CueListener* listener) { _cueListener = listener; }
    CueListener* GetCueListener() const { return _cueListener; }

    void AllowClicks(bool on) { _allowClicks = on; }
    bool AllowsClicks() const { return _allowClicks; }
    virtual void AllowInput(bool on) { _allowInput = on; }
    virtual bool AllowInput() const { return _allowInput; }

    // Input, in screen coordinates. A true answer consumes the press.
    virtual bool MouseDown(int x, int y, int button);
    virtual void MouseUp(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void OnMouseOver(int /*x*/, int /*y*/, bool /*over*/) {}
    // Inside the drawn rectangle (and on an opaque pixel when per-pixel accuracy is on).
    virtual bool Contains(int x, int y) const;
    // Keys given to the focused member; a true answer consumes the key.
    virtual bool KeyDown(int /*key*/, int /*mods*/, wchar_t /*character*/, bool /*down*/) { return false; }
    // A framework text input that can take the keyboard focus.
    virtual bool IsTextInput() const { return false; }
    // Non-null for framework dialogs.
    virtual CastMemberDialog* AsDialog() { return nullptr; }

    // Public on purpose: the game's code reads and writes it (2 = shown).
    int _textMark = 0;

    // The frame's work for this member: a due state change, then the tracks and cues.
    // Answers false when the member was deleted by a handler during the update.
    bool Update(unsigned now);
    // Draws at its position onto the target; cast alpha multiplies the member's.
    virtual void Draw(Canvas* target, int castAlpha);

    // Called at the end of the member's update each frame (blinking, timers).
    virtual void OnFrame(unsigned /*now*/) {}

    // A token that lives as long as the member: handlers may delete it mid-call.
    std::weak_ptr<int> LifeToken() const { return _life; }
    // Never the same for two members, even when one takes the other's memory.
    uint64_t Serial() const { return _serial; }

    // Set by a cast.
    void SetCastOrder(unsigned order) { _castOrder = order; }
    unsigned GetCastOrder() const { return _castOrder; }
    // Marks a member the cast deletes when it goes (members made on a cast, sparkles).
    void SetCastOwned(bool on) { _castOwned = on; }
    bool IsCastOwned() const { return _castOwned; }

protected:
    // Starts an animation state's tracks and cues, from the member's current values.
    void RunAnimState(const fw::AnimState& state, unsigned now);
    // Called for the frame track and for the state's image/frame keys.
    virtual void ApplyFrame(int /*column*/, int /*row*/) {}
    virtual void ApplyImage(const std::wstring& /*imageId*/) {}
    // Sound cues; the image member plays them.
    virtual void PlayCueSound(const std::wstring& /*id*/) {}
    // Drops every track and cue (a new state is entered).
    void StopTracks();
    void SetPosition(int x, int y) { _x = x; _y = y; }

    fw::StateSlot _slot;
    int _x = 0, _y = 0;
    int _priority = 0;
    bool _visible = false;
    int _alpha = 255;
    double _scale = 1.0;
    int _id = 0;
    Cast* _cast = nullptr;
    bool _shadow = false;
    Point _shadowOffset;
    Color _shadowColor{0, 0, 0, 255};
    int _shadowAlpha = 128;
    bool _perPixel = false;
    bool _smoothing = false;
    bool _deleteOnRemove = false;
    bool _castOwned = false;
    bool _allowClicks = true;
    bool _allowInput = true;
    fw::ListenerPtr<RemoveListener> _removeListener;
    fw::ListenerPtr<CueListener> _cueListener;

private:
    struct Track {
        bool active = false;
        unsigned start = 0;  // absolute ms
        unsigned length = 0;
        double from = 0, to = 0;
        double from2 = 0, to2 = 0; // y for movement
        fw::Ease ease = fw::Ease::Linear;
    };
    struct FrameTrack {
        bool active = false;
        unsigned start = 0;
        int first = 0, last = 0, row = 0, time = 1;
        bool loop = false;
        int shown = -1;
    };
    // Answers false when the member was deleted by a listener.
    bool RunTracks(unsigned now);
    bool Alive(const std::weak_ptr<int>& token) const { return !token.expired(); }
    bool FireCue(const fw::AnimCue& cue);

    Track _move, _alphaTrack, _scaleTrack;
    FrameTrack _frames;
    fw::ListenerPtr<CueListener> _scaleListener;
    int _scaleCue = 0;
    bool _hideAfterAlpha = false;

    // The running animation state's cues and end.
    bool _animActive = false;
    unsigned _animStart = 0;
    unsigned _animEnd = 0;
    bool _animEndDone = true;
    std::vector<fw::AnimCue> _cues; // timed, in time order
    std::vector<fw::AnimCue> _endCues;
    std::vector<fw::AnimState::SoundCue> _sounds;
    fw::AnimState::Next _next = fw::AnimState::Next::None;
    int _nextState = 0, _nextDelay = 0;

    unsigned _castOrder = 0;
    uint64_t _serial;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
