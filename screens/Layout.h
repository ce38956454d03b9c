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

// What every node of the tree carries: its parent, its position relative to the parent
// and its absolute (screen) position.
class LayoutElement {
public:
    LayoutElement();
    // Leaves the parent's child list, so neither side is left pointing at the other
    // whatever order they go in.
    virtual ~LayoutElement();

    // The cast member this element places; null for groups.
    virtual CastMember* GetMember() { return nullptr; }
    virtual LayoutGroup* GetParent() { return _parent; }
    virtual LayoutGroup* AsGroup() { return nullptr; }
    // Relative to the parent; a group moves its whole subtree, a leaf moves its member.
    virtual void SetPosition(const Point& position);
    // The same, members gliding there over time ms.
    virtual void SetPosition(const Point& position, int time);
    virtual void SetParent(LayoutGroup* parent) { _parent = parent; }

    Point GetPosition() const { return _position; }
    Point GetAbsolutePosition() const { return _absolutePosition; }

protected:
    friend class LayoutGroup;
    LayoutGroup* _parent = nullptr;
    Point _absolutePosition;
    Point _position;
};

class Sprite;
class Label;
class Button;

// A node with children. It does not own them: they are members of the derived classes or
// objects owned elsewhere.
class LayoutGroup : public LayoutElement, public ButtonListener {
public:
    static constexpr int MAX_CHILDREN = 100;

    LayoutGroup();
    // Its children that are still alive forget it.
    ~LayoutGroup() override;

    LayoutGroup* AsGroup() override { return this; }
    virtual void AddChild(LayoutElement* child);
    // Takes every member of the subtree out of the cast (null: none) and empties the child
    // lists; the children are neither destroyed nor told.
    virtual void RemoveAll(Cast* cast);
    // The cast of the screen the group hangs in; null when it hangs in none.
    virtual Cast* GetCast();
    virtual void AddSprite(Sprite* sprite, const std::wstring& image, const Point& position, int priority);
    // A press on a member below: handed up to the group that handles it.
    virtual bool ChildNotify(int x, int y, int button);
    virtual void MouseMoved(int /*x*/, int /*y*/, bool /*flag*/) {}
    virtual void Relayout();
    virtual void Relayout(int time);
    virtual void RemoveChild(LayoutElement* child);
    // RemoveChild's list step alone, safe while either side is being destroyed.
    void DetachChild(LayoutElement* child);
    virtual void Show(bool show);
    virtual void AddButton(Button* button, int id, const std::wstring& image, ButtonListener* listener,
                           const Point& position, int priority);
    virtual void AddLabel(Label* label, const std::wstring& text, Font* font, const Point& position,
                          int layout, int priority);
    // The input joins the tree when it carries a layout element; the text is not used.
    virtual void AddTextField(CastMemberTextInput* input, const std::wstring& ignored, Font* font,
                              const Point& position, int a, int b, int priority);

    const std::vector<LayoutElement*>& Children() const { return _children; }

protected:
    // Not owned (see above).
    std::vector<LayoutElement*> _children;
};

// An image member placed by the tree; presses go to its group.
class Sprite : public CastMemberImage, public LayoutElement {
public:
    Sprite();
    // Leaves its cast, giving its screen rectangle back to be redrawn.
    ~Sprite() override;
    using LayoutElement::SetPosition;
    CastMember* GetMember() override { return this; }
    bool MouseDown(int x, int y, int button) override;
    void OnMouseOver(int x, int y, bool flag) override;
};

// A text member placed by the tree; keeps a copy of the text it was last given.
class Label : public CastMemberTextImage, public LayoutElement {
public:
    Label();
    ~Label() override;
    using LayoutElement::SetPosition;
    CastMember* GetMember() override { return this; }
    void OnMouseOver(int x, int y, bool flag) override;
    void SetText(const std::wstring& text, bool flag = false) override;
    // Draws only when the text differs from the one shown.
    virtual void SetTextIfChanged(const std::wstring& text);

    std::wstring _text;
};

// A button member placed by the tree.
class Button : public CastMemberButton, public LayoutElement {
public:
    Button();
    ~Button() override;
    using LayoutElement::SetPosition;
    CastMember* GetMember() override { return this; }
};
