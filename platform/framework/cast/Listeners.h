#pragma once
// The listener interfaces of the framework, and the registry that keeps a deleted
// listener from ever receiving a late call.
//
// Every listener base unregisters itself in its destructor: the registry then
//  - clears every fw::ListenerPtr that points at it (members' button, cue, key, remove
//    and dialog listeners, a cast's input catcher), and
//  - calls the hooks other modules installed (the sound module drops the pending and
//    future end notices of a destroyed CueListener).
// Addresses are compared as the listener interface's own pointer (a CueListener* of a
// class with several listener bases is not the address of the object).

#include <functional>
#include <string>

class CastMember;
class CastMemberDialog;

namespace fw {

class ListenerRegistry {
public:
    using Hook = std::function<void(const void* listener)>;
    // Called with the interface pointer of every listener being destroyed, on its thread
    // (the main thread in practice). Answers an id for RemoveHook.
    static int AddHook(Hook hook);
    static void RemoveHook(int id);
    // Called by the listener bases' destructors.
    static void Destroyed(const void* listener);

    // Used by ListenerPtr.
    class Ref {
    public:
        virtual ~Ref() = default;
        virtual void ListenerGone() = 0;
    };
    static void Track(const void* listener, Ref* ref);
    static void Untrack(const void* listener, Ref* ref);
};

// A non-owning pointer to a listener that becomes null when the listener is destroyed.
template <typename T> class ListenerPtr : private ListenerRegistry::Ref {
public:
    ListenerPtr() = default;
    ListenerPtr(T* p) { Reset(p); } // NOLINT: implicit on purpose, it stands in for T*
    ListenerPtr(const ListenerPtr& o) : ListenerRegistry::Ref() { Reset(o._p); }
    ListenerPtr& operator=(const ListenerPtr& o) {
        Reset(o._p);
        return *this;
    }
    ListenerPtr& operator=(T* p) {
        Reset(p);
        return *this;
    }
    ~ListenerPtr() override { Reset(nullptr); }

    void Reset(T* p) {
        if (p == _p)
            return;
        if (_p)
            ListenerRegistry::Untrack(static_cast<const void*>(_p), this);
        _p = p;
        if (_p)
            ListenerRegistry::Track(static_cast<const void*>(_p), this);
    }
    T* Get() const { return _p; }
    T* operator->() const { return _p; }
    operator T*() const { return _p; } // NOLINT
    explicit operator bool() const { return _p != nullptr; }

private:
    void ListenerGone() override { _p = nullptr; }
    T* _p = nullptr;
};

} // namespace fw

// Animation cues and sound-end notices.
class CueListener {
public:
    CueListener() = default;
    CueListener(const CueListener&) {}
    CueListener& operator=(const CueListener&) { return *this; }
    virtual ~CueListener() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void Cue(CastMember* /*member*/, int /*code*/, const std::wstring& /*text*/) {}
    virtual void Cue(CastMember* /*member*/, int /*code*/, int /*value*/) {}
    virtual void CuePoint(CastMember* /*member*/, int /*code*/, int /*number*/) {}
    // The end of a sound played with a state other than -1.
    virtual void ChangeStateSound(int /*state*/, int /*delay*/) {}
};

class ButtonListener {
public:
    ButtonListener() = default;
    ButtonListener(const ButtonListener&) {}
    ButtonListener& operator=(const ButtonListener&) { return *this; }
    virtual ~ButtonListener() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void ButtonClicked(int /*id*/, int /*value*/) {}
    virtual void OnButtonOver(int /*id*/, bool /*over*/) {}
    virtual void OnMouseUp(int /*id*/) {}
};

class KeyListener {
public:
    KeyListener() = default;
    KeyListener(const KeyListener&) {}
    KeyListener& operator=(const KeyListener&) { return *this; }
    virtual ~KeyListener() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void OnEnterKey(CastMember* /*input*/) {}
    // Every key a text input took; text is the field's text after the key.
    virtual void OnKeyDown(CastMember* /*input*/, int /*key*/, int /*mods*/, wchar_t /*character*/,
                           bool /*down*/, const std::wstring& /*text*/) {}
};

class DialogListener {
public:
    DialogListener() = default;
    DialogListener(const DialogListener&) {}
    DialogListener& operator=(const DialogListener&) { return *this; }
    virtual ~DialogListener() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void DialogButtonClicked(int /*dialogId*/, int /*button*/, int /*value*/) {}
    // The dialog has left the screen; its owner may delete it now.
    virtual void DialogDetached(int /*dialogId*/) {}
    virtual void DialogItemSet(int /*dialogId*/, int /*itemId*/, int /*value*/, bool /*ticked*/) {}
};

class DialogAttachListener {
public:
    DialogAttachListener() = default;
    DialogAttachListener(const DialogAttachListener&) {}
    DialogAttachListener& operator=(const DialogAttachListener&) { return *this; }
    virtual ~DialogAttachListener() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void DialogAttached(CastMemberDialog* /*dialog*/) {}
    virtual void DialogDetached(CastMemberDialog* /*dialog*/) {}
};

// Told when a member that names it leaves its cast.
class RemoveListener {
public:
    RemoveListener() = default;
    RemoveListener(const RemoveListener&) {}
    RemoveListener& operator=(const RemoveListener&) { return *this; }
    virtual ~RemoveListener() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void Remove(CastMember* /*member*/) {}
};

// Set on a cast, it takes every drag and the next mouse-up, then is released.
class InputCatcher {
public:
    InputCatcher() = default;
    InputCatcher(const InputCatcher&) {}
    InputCatcher& operator=(const InputCatcher&) { return *this; }
    virtual ~InputCatcher() { fw::ListenerRegistry::Destroyed(static_cast<const void*>(this)); }
    virtual void MouseDown(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void MouseUp(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void MouseDrag(int /*x*/, int /*y*/, bool /*buttonDown*/) {}
};
