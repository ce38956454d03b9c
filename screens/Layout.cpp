// The layout toolkit: positions down the tree, presses up it, members into and out of casts.
#include "screens/Layout.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberTextInput.h"
#include "shell/ZarnMP.h"

#include <algorithm>

LayoutElement::LayoutElement() = default;
LayoutElement::~LayoutElement() {
    if (_parent)
        _parent->DetachChild(this);
}

// The relative position is kept and the absolute one derived from it: with the parent at (100,
// 50), a position of (10, 20) puts the member at (110, 70). The parent needs its own absolute
// position before this runs; when it moves later, Relayout repeats the sum. Without a parent both
// positions are equal.
void LayoutElement::SetPosition(const Point& position) {
    LayoutGroup* parent = GetParent();
    _absolutePosition = position;
    _position = position;
    if (parent)
        _absolutePosition += parent->GetAbsolutePosition();
    // A group never moves a member itself: its leaves follow through the relayout.
    if (LayoutGroup* group = AsGroup())
        group->Relayout();
    else if (CastMember* member = GetMember())
        member->Move(_absolutePosition.x, _absolutePosition.y, true);
}

// Both positions take their final values at once and just the member glides, so
// GetAbsolutePosition gives the destination while the movement is still under way. A negative time
// counts as 0.
void LayoutElement::SetPosition(const Point& position, int time) {
    LayoutGroup* parent = GetParent();
    _absolutePosition = position;
    _position = position;
    if (parent)
        _absolutePosition += parent->GetAbsolutePosition();
    if (LayoutGroup* group = AsGroup())
        group->Relayout(time);
    else if (CastMember* member = GetMember())
        member->MoveTo(_absolutePosition.x, _absolutePosition.y, static_cast<unsigned>(std::max(time, 0)),
                       false, 10.0f);
}

LayoutGroup::LayoutGroup() {
    _children.reserve(MAX_CHILDREN);
}

LayoutGroup::~LayoutGroup() {
    // The back pointers are cleared before the list: a child that outlives this group would
    // otherwise call DetachChild on a dead parent from its own destructor.
    for (LayoutElement* child : _children)
        child->_parent = nullptr;
    _children.clear();
}

void LayoutGroup::DetachChild(LayoutElement* child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    // The child may be missing here, since RemoveAll empties the list without clearing the
    // children's parent.
    if (it != _children.end())
        _children.erase(it);
    // A child that has since joined another group keeps that newer parent.
    if (child && child->_parent == this)
        child->_parent = nullptr;
}

void LayoutGroup::AddChild(LayoutElement* child) {
    if (!child)
        return;
    _children.push_back(child);
    child->SetParent(this);
}

// Subgroups are emptied before this list is cleared, so the walk reaches leaves at any depth. With
// a null cast the lists are still cleared.
void LayoutGroup::RemoveAll(Cast* cast) {
    for (LayoutElement* child : _children) {
        if (LayoutGroup* group = child->AsGroup())
            group->RemoveAll(cast);
        if (cast) {
            if (CastMember* member = child->GetMember())
                cast->Remove(member, true);
        }
    }
    _children.clear();
}

Cast* LayoutGroup::GetCast() {
    return _parent ? _parent->GetCast() : nullptr;
}

void LayoutGroup::AddSprite(Sprite* sprite, const std::wstring& image, const Point& position, int priority) {
    if (!sprite)
        return;
    // Joining comes first because SetPosition adds the parent's absolute position, which it
    // reaches through the link AddChild sets.
    AddChild(sprite);
    sprite->SetCast(GetCast());
    sprite->SetPosition(position);
    sprite->SetPriority(priority, false);
    sprite->SetImageResource(image);
    // Sprites start with input off; a caller that wants presses to reach ChildNotify turns it on
    // again, as WhosThereCell does for its background.
    sprite->AllowInput(false);
}

bool LayoutGroup::ChildNotify(int x, int y, int button) {
    return _parent ? _parent->ChildNotify(x, y, button) : false;
}

// Gives each child its own relative position again: that value stays the same, but the absolute
// position is rebuilt from this group's new one, and subgroups recurse through SetPosition.
void LayoutGroup::Relayout() {
    for (LayoutElement* child : _children)
        child->SetPosition(child->GetPosition());
}

void LayoutGroup::Relayout(int time) {
    for (LayoutElement* child : _children)
        child->SetPosition(child->GetPosition(), time);
}

void LayoutGroup::RemoveChild(LayoutElement* child) { DetachChild(child); }

void LayoutGroup::Show(bool show) {
    for (LayoutElement* child : _children) {
        if (LayoutGroup* group = child->AsGroup()) {
            group->Show(show);
        } else if (CastMember* member = child->GetMember()) {
            if (show)
                member->Show();
            else
                member->Hide();
        }
    }
}

void LayoutGroup::AddButton(Button* button, int id, const std::wstring& image, ButtonListener* listener,
                            const Point& position, int priority) {
    if (!button)
        return;
    AddChild(button);
    button->SetCast(GetCast());
    button->SetPosition(position);
    button->SetPriority(priority, false);
    button->SetImageResource(image);
    button->SetButtonListener(listener);
    button->SetID(id);
    button->UseTransparency(true);
}

void LayoutGroup::AddLabel(Label* label, const std::wstring& text, Font* font, const Point& position,
                           int layout, int priority) {
    if (!label)
        return;
    AddChild(label);
    label->SetCast(GetCast());
    label->Init(text, font, ZarnMP::GetPaletteColor(1), layout, 0);
    // Init draws the text without the label's copy; keep the copy in step for SetTextIfChanged.
    label->_text = text;
    label->SetDropShadow(1, 1, Color(0, 0, 0, 255), 128);
    label->SetPriority(priority, false);
    label->SetPosition(position);
    label->Justify(1, false);
    label->AllowInput(false);
    label->CreateImage();
}

void LayoutGroup::AddTextField(CastMemberTextInput* input, const std::wstring& /*ignored*/, Font* font,
                               const Point& position, int a, int b, int priority) {
    if (!input)
        return;
    // The cast succeeds for a class that derives from both the framework input and LayoutElement;
    // any other field is placed once and does not follow the group when it moves.
    auto* element = dynamic_cast<LayoutElement*>(input);
    if (element)
        AddChild(element);
    input->Init(font, a, b);
    input->SetCast(GetCast());
    input->SetPriority(priority, false);
    if (element) {
        element->SetPosition(position);
    } else {
        // A plain framework field has no place in the tree: put it where the tree would.
        const Point p = position + GetAbsolutePosition();
        input->Move(p.x, p.y, true);
    }
    input->Justify(1, true);
    input->SetDropShadow(0, 0, Color(0, 0, 0, 255), 128);
}

Sprite::Sprite() {
    CastMemberImage::SetName(L"Sprite");
}

// The member leaves the cast here, while it is still a whole Sprite; ~LayoutElement runs
// afterwards and takes it out of its parent.
Sprite::~Sprite() {
    if (Cast* cast = CastMemberImage::GetCast()) {
        cast->Stop();
        cast->Remove(this, true);
        // A rectangle that AddDirtyRect accepts is no longer deleted here; on refusal it is freed
        // at once.
        auto* rect = new Rectangle(GetTotalScreenRect());
        if (!cast->AddDirtyRect(rect))
            delete rect;
    }
}

bool Sprite::MouseDown(int x, int y, int button) {
    return _parent ? _parent->ChildNotify(x, y, button) : false;
}

void Sprite::OnMouseOver(int x, int y, bool flag) {
    if (_parent)
        _parent->MouseMoved(x, y, flag);
}

Label::Label() {
    CastMemberTextImage::SetName(L"Label");
}

Label::~Label() {
    if (Cast* cast = CastMemberTextImage::GetCast()) {
        cast->Remove(this, true);
        cast->Stop();
    }
}

void Label::OnMouseOver(int x, int y, bool flag) {
    if (_parent)
        _parent->MouseMoved(x, y, flag);
}

// The copy is stored along with the drawing because SetTextIfChanged compares against it to decide
// whether to draw.
void Label::SetText(const std::wstring& text, bool flag) {
    _text = text;
    CastMemberTextImage::SetText(text, flag);
}

void Label::SetTextIfChanged(const std::wstring& text) {
    if (text != _text)
        SetText(text, false);
}

Button::Button() {
    CastMemberButton::SetName(L"Button");
}

Button::~Button() {
    if (Cast* cast = CastMemberButton::GetCast()) {
        cast->Remove(this, true);
        cast->Stop();
    }
}
