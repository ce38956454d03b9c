#include "screens/Layout.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberTextInput.h"

#include <algorithm>

LayoutElement::LayoutElement() = default;
LayoutElement::~LayoutElement() = default;

void LayoutElement::SetPosition(const Point& position) {
    LayoutGroup* parent = GetParent();
    _position = position;
    _absolutePosition = position;
    if (parent)
        _absolutePosition += parent->GetAbsolutePosition();
    if (LayoutGroup* group = AsGroup())
        group->Relayout();
    else if (CastMember* member = GetMember())
        member->Move(_absolutePosition.x, _absolutePosition.y, true);
}

void LayoutElement::SetPosition(const Point& position, int time) {
    LayoutGroup* parent = GetParent();
    _position = position;
    _absolutePosition = position;
    if (parent)
        _absolutePosition += parent->GetAbsolutePosition();
    if (LayoutGroup* group = AsGroup())
        group->Relayout(time);
    else if (CastMember* member = GetMember())
        member->MoveTo(_absolutePosition.x, _absolutePosition.y, static_cast<unsigned>(std::max(time, 0)), false,
                       10.0f);
}

LayoutGroup::LayoutGroup() { _children.reserve(MAX_CHILDREN); }

LayoutGroup::~LayoutGroup() {
    if (_parent)
        _parent->RemoveChild(this);
}

void LayoutGroup::AddChild(LayoutElement* child) {
    if (!child)
        return;
    _children.push_back(child);
    child->SetParent(this);
}

void LayoutGroup::RemoveAll(Cast* cast) {
    for (LayoutElement* child : _children) {
        if (LayoutGroup* group = child->AsGroup())
            group->RemoveAll(cast);
        if (cast && child->GetMember())
            cast->Remove(child->GetMember(), true);
    }
    _children.clear();
}

Cast* LayoutGroup::GetCast() { return _parent ? _parent->GetCast() : nullptr; }

void LayoutGroup::AddSprite(Sprite* sprite, const std::wstring& image, const Point& position, int priority) {
    AddChild(sprite);
    sprite->SetCast(GetCast());
    sprite->LayoutElement::SetPosition(position);
    sprite->SetPriority(priority, false);
    sprite->SetImageResource(image);
    sprite->AllowInput(false);
}

bool LayoutGroup::ChildNotify(int x, int y, int button) {
    return _parent ? _parent->ChildNotify(x, y, button) : false;
}

void LayoutGroup::Relayout() {
    for (LayoutElement* child : _children)
        child->SetPosition(child->GetPosition());
}

void LayoutGroup::Relayout(int time) {
    for (LayoutElement* child : _children)
        child->SetPosition(child->GetPosition(), time);
}

void LayoutGroup::RemoveChild(LayoutElement* child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end())
        _children.erase(it);
}

void LayoutGroup::Show(bool show) {
    for (LayoutElement* child : _children) {
        if (LayoutGroup* group = child->AsGroup())
            group->Show(show);
        else if (CastMember* member = child->GetMember())
            show ? member->Show() : member->Hide();
    }
}

void LayoutGroup::AddButton(Button* button, int id, const std::wstring& image, ButtonListener* listener,
                            const Point& position, int priority) {
    AddChild(button);
    button->SetCast(GetCast());
    button->LayoutElement::SetPosition(position);
    button->SetPriority(priority, false);
    button->SetImageResource(image);
    button->SetButtonListener(listener);
    button->SetID(id);
    button->UseTransparency(true);
}

void LayoutGroup::AddLabel(Label* label, const std::wstring& text, Font* font, const Point& position, int layout,
                           int priority) {
    // Full look (palette colour, shadow, justification) comes with the toolkit proper.
    AddChild(label);
    label->SetCast(GetCast());
    label->Init(text, font, Color(151, 40, 46, 255), layout, 0);
    label->SetDropShadow(1, 1, Color(0, 0, 0, 255), 128);
    label->SetPriority(priority, false);
    label->LayoutElement::SetPosition(position);
    label->Justify(1, false);
    label->AllowInput(false);
    label->CreateImage();
}

void LayoutGroup::AddTextField(CastMemberTextInput* input, const std::wstring& /*ignored*/, Font* font,
                               const Point& position, int a, int b, int priority) {
    // Text fields that carry a layout element are added by their own classes.
    input->Init(font, a, b);
    input->SetCast(GetCast());
    input->SetPriority(priority, false);
    Point p = position + GetAbsolutePosition();
    input->Move(p.x, p.y, true);
}

Sprite::Sprite() { CastMemberImage::SetName(L"Sprite"); }
Sprite::~Sprite() {
    if (Cast* cast = CastMemberImage::GetCast())
        cast->Remove(this, true);
}
bool Sprite::MouseDown(int x, int y, int button) {
    return _parent ? _parent->ChildNotify(x, y, button) : false;
}

Label::Label() { CastMemberTextImage::SetName(L"Label"); }
Label::~Label() {
    if (Cast* cast = CastMemberTextImage::GetCast())
        cast->Remove(this, true);
}
void Label::SetText(const std::wstring& text, bool flag) {
    _text = text;
    CastMemberTextImage::SetText(text, flag);
}
void Label::SetTextIfChanged(const std::wstring& text) {
    if (text != _text)
        SetText(text, false);
}

Button::Button() { CastMemberButton::SetName(L"Button"); }
Button::~Button() {
    if (Cast* cast = CastMemberButton::GetCast())
        cast->Remove(this, true);
}
