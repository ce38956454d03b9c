/*
 * Keeps raw member pointers in one list that gives the drawing order and, read backwards, the
 * hit-test order. Membership changes go through CastMember::SetCast, which calls back into Attach
 * and Detach, so the member's cast pointer and the list stay in step. Attaching or changing a
 * priority just marks the list unsorted; drawing and hit testing sort it when next needed. Update
 * and ForceDialogsDispose walk a copy with life tokens, because the calls they make may remove or
 * delete members.
 */
#include "framework/cast/Cast.h"

#include "framework/cast/AnimationManager.h"
#include "framework/cast/CastMember.h"
#include "framework/cast/CastMemberDialog.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"

#include <algorithm>

Cast::Cast(AnimationManager* manager, Canvas* fadeCanvas) : _manager(manager), _fadeCanvas(fadeCanvas) {
    SetName(L"Cast");
}

Cast::~Cast() {
    std::vector<CastMember*> members;
    // The list is emptied before the loop, so the Detach that SetCast(nullptr) calls back finds
    // nothing to erase and the loop's iterators stay valid.
    members.swap(_members);
    _cursor = nullptr;
    _focus = nullptr;
    for (CastMember* m : members) {
        bool owned = m->IsCastOwned() || m->DeleteOnRemovedFromCast();
        m->SetCast(nullptr);
        if (owned)
            delete m;
    }
    // A cast made without a manager may still be the application manager's current one.
    if (AnimationManager* m = GetAnimationManager(); m && m->GetCast() == this)
        m->SetCast(nullptr);
}

AnimationManager* Cast::GetAnimationManager() const {
    // A cast made with a manager never switches to a later one: once its own is gone the answer is
    // null, which callers must check.
    if (_manager)
        return AnimationManager::Exists(_manager) ? _manager : nullptr;
    return AnimationManager::Instance();
}

void Cast::Add(CastMember* member) {
    if (member)
        member->SetCast(this);
}

void Cast::Attach(CastMember* member) {
    if (std::find(_members.begin(), _members.end(), member) != _members.end())
        return;
    // The number grows with each attach, so a member taken out and added again lands on top of
    // others with its priority.
    member->SetCastOrder(++_order);
    _members.push_back(member);
    _unsorted = true;
}

// Also called from the member's destructor, so it just compares pointers. Erasing keeps the order
// of the rest, and no new sort is needed.
void Cast::Detach(CastMember* member) {
    auto it = std::find(_members.begin(), _members.end(), member);
    if (it != _members.end())
        _members.erase(it);
    if (_cursor == member)
        _cursor = nullptr;
    if (_focus == member)
        _focus = nullptr;
}

void Cast::Remove(CastMember* member, bool notify) {
    if (!member || member->GetCast() != this)
        return;
    // The member is out before its listener hears of it, so GetCast() is null by then. Nothing
    // touches the member after the call, which leaves the listener free to delete it.
    member->SetCast(nullptr);
    if (notify) {
        if (RemoveListener* l = member->GetRemoveListener())
            l->Remove(member);
    }
}

void Cast::RemoveAll() {
    // A copy, since SetCast(nullptr) erases from _members during the loop. Remove listeners are
    // not told here, unlike in Remove.
    std::vector<CastMember*> members = _members;
    for (CastMember* m : members) {
        if (m->GetCast() != this)
            continue;
        bool owned = m->IsCastOwned() || m->DeleteOnRemovedFromCast();
        m->SetCast(nullptr);
        if (owned)
            delete m;
    }
}

void Cast::SafeDelete(CastMember* member) {
    if (!member)
        return;
    // The member's own cast: callers often hold another one by then.
    if (Cast* own = member->GetCast())
        own->Remove(member, true);
    // The remove listener has seen a live member; it must leave the deletion to this line.
    delete member;
}

bool Cast::Contains(CastMember* member) const {
    return member && std::find(_members.begin(), _members.end(), member) != _members.end();
}

// The rectangle must come from new: it is freed even when this cast is not current and the area is
// dropped. The result is true in either case.
bool Cast::AddDirtyRect(Rectangle* rect) {
    if (!rect)
        return true;
    if (AnimationManager* m = GetAnimationManager(); m && m->GetCast() == this)
        m->AddDirtyRect(*rect);
    delete rect;
    return true;
}

void Cast::SetBackground(const std::wstring& imageId) {
    // The old image goes first, so after a failed load the plain background colour is drawn.
    _background.reset();
    if (imageId.empty())
        return;
    _background.reset(ImageResources::NewImage(imageId));
    if (!_background)
        DebugVar(-1, L"Cast %s: no background image \"%s\"", GetName().c_str(), imageId.c_str());
}

void Cast::SetBackground(const wchar_t* imageId) { SetBackground(std::wstring(imageId ? imageId : L"")); }
void Cast::SetBackground(std::nullptr_t) { _background.reset(); }
void Cast::DeleteBackground() { _background.reset(); }

void Cast::SetCursor(CastMember* cursor) { _cursor = cursor; }

void Cast::AdjustAlpha(int alpha) { _alpha = std::clamp(alpha, 0, 255); }

CastMemberDialog* Cast::GetDialog() const {
    // Searches the list as it stands, without sorting it first, and passes over hidden dialogs.
    for (auto it = _members.rbegin(); it != _members.rend(); ++it) {
        if (CastMemberDialog* d = (*it)->AsDialog())
            if (d->IsVisible())
                return d;
    }
    return nullptr;
}

void Cast::ForceDialogsDispose() {
    std::vector<std::pair<CastMember*, std::weak_ptr<int>>> dialogs;
    for (CastMember* m : _members)
        if (m->AsDialog())
            dialogs.emplace_back(m, m->LifeToken());
    // Detaching one dialog may delete or move another, so the token is tested before the pointer
    // is used.
    for (auto& d : dialogs)
        if (!d.second.expired() && d.first->GetCast() == this)
            d.first->AsDialog()->DetachDialog(true);
}

void Cast::SetFocus(CastMember* input) {
    // A member of another cast is ignored and the focus stays where it was; with Detach this keeps
    // _focus null or inside this cast.
    if (input && input->GetCast() != this)
        return;
    _focus = input;
}

void Cast::Sort() {
    if (!_unsorted)
        return;
    // Higher numbers first: a lower number is drawn later, on top.
    std::stable_sort(_members.begin(), _members.end(), [](const CastMember* a, const CastMember* b) {
        // Priorities 3, 5, 3 attached in that order are drawn as 5, the first 3, then the second 3
        // on top.
        if (a->GetPriority() != b->GetPriority())
            return a->GetPriority() > b->GetPriority();
        return a->GetCastOrder() < b->GetCastOrder();
    });
    _unsorted = false;
}

// The reference is to the live list: adding or removing members while walking it invalidates the
// iterators.
const std::vector<CastMember*>& Cast::Members() {
    Sort();
    return _members;
}

CastMember* Cast::MemberAt(int x, int y) {
    Sort();
    for (auto it = _members.rbegin(); it != _members.rend(); ++it) {
        CastMember* m = *it;
        // The cursor is left out, or it could take a press meant for the member under it.
        if (m == _cursor || !m->IsVisible() || !m->AllowInput() || !m->AllowsClicks())
            continue;
        if (m->Contains(x, y))
            return m;
    }
    return nullptr;
}

CastMember* Cast::FindMember(const std::wstring& name) {
    // With duplicate names the one drawn first, the lowest, is found.
    for (CastMember* m : Members())
        if (m->GetName() == name)
            return m;
    return nullptr;
}

void Cast::Update(unsigned now) {
    std::vector<std::pair<CastMember*, std::weak_ptr<int>>> snapshot;
    snapshot.reserve(_members.size());
    for (CastMember* m : _members)
        snapshot.emplace_back(m, m->LifeToken());
    for (auto& s : snapshot) {
        // The token comes first: a member updated earlier in this loop may have deleted this one,
        // and GetCast() would then read freed memory.
        if (s.second.expired() || s.first->GetCast() != this)
            continue;
        s.first->Update(now);
    }
}

void Cast::DrawBackground(Canvas* target) {
    if (_background) {
        // A faded background lies on black, never on what the last frame left.
        if (_alpha < 255)
            target->Fill(Color(0, 0, 0, 255));
        _background->Draw(target, 0, 0, _alpha, 1.0f, false, false, &_backgroundCache);
    }
    else
        target->Fill(_backgroundColor);
}

void Cast::DrawMembers(Canvas* target, int fromPriority, int toPriority) {
    Sort();
    for (CastMember* m : _members) {
        if (m == _cursor || !m->IsVisible())
            continue;
        // The range includes fromPriority but not toPriority, so two calls that split at 3 draw
        // each member once: priority 3 falls in the upper range, 2 in the lower.
        if (m->GetPriority() < fromPriority || m->GetPriority() >= toPriority)
            continue;
        m->Draw(target, _alpha);
    }
}

void Cast::DrawCursor(Canvas* target) {
    // Full alpha, so dimming the cast leaves the cursor bright.
    if (_cursor && _cursor->IsVisible())
        _cursor->Draw(target, 255);
}
