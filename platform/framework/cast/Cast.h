#pragma once
// A set of members drawn together by priority (a lower number is drawn on top). Only
// the animation manager's current cast is updated and drawn.

#include "framework/cast/Listeners.h"
#include "framework/core/Debug.h"
#include "framework/core/Types.h"
#include "framework/gfx/DrawCache.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class AnimationManager;
class Canvas;
class CastMember;
class CastMemberDialog;
class Image;

class Cast : public Debug {
public:
    // Without a manager the cast belongs to the application's one.
    explicit Cast(AnimationManager* manager = nullptr, Canvas* fadeCanvas = nullptr);
    // Deletes the cast-owned members and detaches the others.
    ~Cast() override;
    Cast(const Cast&) = delete;
    Cast& operator=(const Cast&) = delete;

    void Add(CastMember* member);
    // Takes the member out without deleting it; tells its remove listener when notify.
    void Remove(CastMember* member, bool notify = true);
    // Every member out; cast-owned ones are deleted.
    void RemoveAll();
    // Removes the member from its own cast (whichever that is), tells its remove
    // listener and deletes it now. Null is ignored.
    static void SafeDelete(CastMember* member);
    bool Contains(CastMember* member) const;
    void Stop() {}
    // Drawn again with the next frame when this is the current cast; the rectangle is taken
    // (and freed).
    bool AddDirtyRect(Rectangle* rect);

    // An image resource drawn under every member; null or "" clears it.
    void SetBackground(const std::wstring& imageId);
    void SetBackground(const wchar_t* imageId);
    void SetBackground(std::nullptr_t);
    void DeleteBackground();
    void SetBackgroundColor(const Color& color) { _backgroundColor = color; }

    // The software cursor, drawn over everything.
    void SetCursor(CastMember* cursor);
    CastMember* GetCursor() const { return _cursor; }
    // Every member's alpha is scaled by this (0..255).
    void AdjustAlpha(int alpha);
    int GetAlpha() const { return _alpha; }

    // Takes every drag and the next mouse-up; released after that mouse-up. Null clears.
    void SetInputCatcher(InputCatcher* catcher) { _catcher = catcher; }
    InputCatcher* GetInputCatcher() const { return _catcher; }

    AnimationManager* GetAnimationManager() const;
    Canvas* GetFadeCanvas() const { return _fadeCanvas; }

    // The open framework dialog (the last one attached), or null.
    CastMemberDialog* GetDialog() const;
    // Detaches every framework dialog of the cast at once, without fades.
    void ForceDialogsDispose();

    // The text input with the keyboard focus.
    void SetFocus(CastMember* input);
    CastMember* GetFocus() const { return _focus; }

    // Members in drawing order: the last is on top.
    const std::vector<CastMember*>& Members();
    // The visible, input-allowing member on top under the point.
    CastMember* MemberAt(int x, int y);
    // The first member with that debug name.
    CastMember* FindMember(const std::wstring& name);

    // One frame of animation for every member (members added meanwhile wait a frame).
    void Update(unsigned now);
    // Background and every member with a priority of at least minPriority (or below
    // maxPriority), in drawing order.
    void DrawBackground(Canvas* target);
    void DrawMembers(Canvas* target, int fromPriority, int toPriority);
    void DrawCursor(Canvas* target);

    // Called by members.
    void Attach(CastMember* member);
    void Detach(CastMember* member);
    void MarkUnsorted() { _unsorted = true; }

private:
    void Sort();

    AnimationManager* _manager;
    Canvas* _fadeCanvas;
    std::vector<CastMember*> _members;
    bool _unsorted = false;
    unsigned _order = 0;
    std::unique_ptr<Image> _background;
    fw::DrawCache _backgroundCache;
    Color _backgroundColor{0, 0, 0, 255};
    CastMember* _cursor = nullptr;
    CastMember* _focus = nullptr;
    int _alpha = 255;
    fw::ListenerPtr<InputCatcher> _catcher;
};
