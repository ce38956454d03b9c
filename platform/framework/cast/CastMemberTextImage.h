#pragma once
// A text drawn into an image: font, colour, width, justification, drop shadow. The text
// is drawn again only when it or its look changes, never per frame.

#include "framework/cast/CastMemberImage.h"
#include "framework/gfx/TextLayout.h"

class Font;

class CastMemberTextImage : public CastMemberImage {
public:
    CastMemberTextImage();
    // [Init]: text, font (a registered name) or fontface/fontsize/fontstyle, color, width,
    // justify, shadow, shadowcolor, shadowalpha, spacing.
    CastMemberTextImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                        RemoveListener* removeListener);
    // Visible on the cast.
    CastMemberTextImage(Cast* cast, const std::wstring& text, Font* font, Color color, int x, int y, int priority,
                        int width, int unused = 0);
    ~CastMemberTextImage() override;

    void Init(const std::wstring& text, Font* font, Color color, int width, int unused = 0);
    // Draws the text now (the size is current afterwards).
    void CreateImage();

    // The image is drawn at once, so GetW answers the new size (the flag is unused).
    virtual void SetText(const std::wstring& text, bool unused = false);
    const std::wstring& GetText() const { return _renderer.GetText(); }
    // The text's own width in pixels.
    int GetTextW();
    // grouped: thousands separated by "," (5200 -> "5,200").
    void SetTextNumber(int number, bool grouped);
    void SetSpacing(int spacing, bool unused = false);
    int GetSpacing() const { return _style.spacing; }
    void SetFont(Font* font);
    Font* GetFont() const { return _style.font; }
    void SetColor(Color color, bool unused = false);
    Color GetColor() const { return _style.color; }
    // 1 left, 2 centre, 3 right within the width.
    void Justify(int mode, bool unused = false);
    void SetWidth(int width);
    void SetShadow(Point offset, Color color, int alpha);

    int GetNaturalW() const override;
    int GetNaturalH() const override;
    bool Contains(int x, int y) const override;
    void Draw(Canvas* target, int castAlpha) override;

    // How many times this member's text was drawn (tests, benchmarks).
    unsigned long Renders() const { return _renderer.Renders(); }

protected:
    // The text keys of [Init] (the image keys are the base's).
    void ApplyTextInit();
    void ApplyStyle();
    // A drop shadow set on the member is the text's own shadow.
    void SyncShadow() const;
    fw::TextStyle _style;
    mutable fw::TextRenderer _renderer;
};
