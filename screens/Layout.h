#pragma once
// The layout toolkit: a tree of nodes over framework cast members, each placed relative to
// its parent group; presses on members climb the tree to the group that handles them.

#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/cast/Listeners.h"
#include "framework/core/Types.h"

#include <string>
#include <vector>

class Cast;
class CastMember;
class CastMemberTextInput;
class Font;
class LayoutGroup;

class LayoutElement {
public:
    LayoutElement();
    virtual ~LayoutElement();

    virtual CastMember* GetMember() { return nullptr; }
    virtual LayoutGroup* GetParent() { return _parent; }
    virtual LayoutGroup* AsGroup() { return nullptr; }
    virtual void SetPosition(const Point& position);
    virtual void SetPosition(const Point& position, int time);
    virtual void SetParent(LayoutGroup* parent) { _parent = parent; }

    Point GetPosition() const { return _position; }
    Point GetAbsolutePosition() const { return _absolutePosition; }

protected:
    LayoutGroup* _parent = nullptr;
    Point _absolutePosition;
    Point _position;
};

class Sprite;
class Label;
class Button;

class LayoutGroup : public LayoutElement, public ButtonListener {
public:
    static constexpr int MAX_CHILDREN = 100;

    LayoutGroup();
    ~LayoutGroup() override;

    LayoutGroup* AsGroup() override { return this; }
    virtual void AddChild(LayoutElement* child);
    virtual void RemoveAll(Cast* cast);
    virtual Cast* GetCast();
    virtual void AddSprite(Sprite* sprite, const std::wstring& image, const Point& position, int priority);
    virtual bool ChildNotify(int x, int y, int button);
    virtual void MouseMoved(int /*x*/, int /*y*/, bool /*flag*/) {}
    virtual void Relayout();
    virtual void Relayout(int time);
    virtual void RemoveChild(LayoutElement* child);
    virtual void Show(bool show);
    virtual void AddButton(Button* button, int id, const std::wstring& image, ButtonListener* listener,
                           const Point& position, int priority);
    virtual void AddLabel(Label* label, const std::wstring& text, Font* font, const Point& position, int layout,
                          int priority);
    virtual void AddTextField(CastMemberTextInput* input, const std::wstring& ignored, Font* font,
                              const Point& position, int a, int b, int priority);

protected:
    // Not owned: the children are members of the derived classes or owned elsewhere.
    std::vector<LayoutElement*> _children;
};

class Sprite : public CastMemberImage, public LayoutElement {
public:
    Sprite();
    ~Sprite() override;
    CastMember* GetMember() override { return this; }
    bool MouseDown(int x, int y, int button) override;
};

class Label : public CastMemberTextImage, public LayoutElement {
public:
    Label();
    ~Label() override;
    CastMember* GetMember() override { return this; }
    void SetText(const std::wstring& text, bool flag = false) override;
    virtual void SetTextIfChanged(const std::wstring& text);

    std::wstring _text;
};

class Button : public CastMemberButton, public LayoutElement {
public:
    Button();
    ~Button() override;
    CastMember* GetMember() override { return this; }
};
