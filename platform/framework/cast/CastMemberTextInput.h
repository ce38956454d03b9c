#pragma once
// A one-line text field: it takes the keyboard focus on a click, shows a blinking caret,
// accepts letters, digits, space and the allowed symbols within a character limit and a
// pixel width, and hands every key it took to its key listener (Enter to OnEnterKey).

#include "framework/cast/CastMemberText.h"

class CastMemberTextInput : public CastMemberText {
public:
    CastMemberTextInput();
    ~CastMemberTextInput() override;

    void Init(Font* font, int maxWidth, int maxChars);

    // Takes the focus and places the caret.
    virtual void OnMouseDown(int x, int y, int button);
    bool KeyDown(int key, int mods, wchar_t character, bool down) override;
    bool AllowInput() const override { return _inputAllowed; }
    void AllowInput(bool on) override { _inputAllowed = on; }
    // Runs on the text after every edit; the base upper-cases when asked to.
    virtual void TransformText(std::wstring& text);

    bool MouseDown(int x, int y, int button) override;
    bool IsTextInput() const override { return true; }

    void Clear();
    const std::wstring& GetText() const { return _text; }
    void SetText(const std::wstring& text, bool unused = false) override;
    void SetFocus();
    bool HasFocus() const;
    void SetCaretOffset(int offset);
    int GetCaretOffset() const { return _caret; }
    void SetColorBoth(Color color);
    void SetShadowColor(Color color);
    void SetShadowDist(int dist);
    void SetAllowedSymbols(const std::wstring& symbols) { _symbols = symbols; }
    void SetScrollable(bool on) { _scrollable = on; }
    void SetUpperCase(bool on) { _upper = on; }
    void SetKeyListener(KeyListener* listener) { _keyListener = listener; }
    KeyListener* GetKeyListener() const { return _keyListener; }
    // Blinks the caret that many times (250 ms off, 250 ms on); the text stays drawn.
    void Blink(int times);
    void StopBlinking();
    // On: the caret stays hidden once its blink ends or is stopped, until the next Blink.
    void HideAfterBlink(bool on) { _hideAfterBlink = on; }
    bool IsBlinking() const { return _blinkLeft > 0; }
    // Whether the caret is in its drawn phase now (it is drawn only with the focus and input).
    bool CaretShown() const;
    // A masked field shows "*" for each character.
    void SetMasked(bool on);

    void OnFrame(unsigned now) override;
    void Draw(Canvas* target, int castAlpha) override;

private:
    bool Accepts(wchar_t c) const;
    bool Fits(const std::wstring& text) const;
    void Refresh();

    std::wstring _text;
    int _caret = 0;
    int _maxWidth = 0;
    int _maxChars = 0;
    std::wstring _symbols;
    bool _inputAllowed = true;
    bool _scrollable = false;
    bool _upper = false;
    bool _masked = false;
    Color _caretColor{255, 255, 255, 255};
    fw::ListenerPtr<KeyListener> _keyListener;
    int _blinkLeft = 0;
    unsigned _blinkStart = 0;
    bool _hideAfterBlink = false;
    bool _caretOff = false;
};
