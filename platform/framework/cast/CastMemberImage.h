#pragma once
// An image member, driven by its animation file: [Init] applies at construction and each
// state n starts the tracks of [State n].

#include "framework/cast/CastMember.h"
#include "framework/cast/Listeners.h"
#include "framework/gfx/DrawCache.h"

#include <map>
#include <memory>
#include <string>

class ConfigFile;
class Image;

class CastMemberImage : public CastMember, public CueListener {
public:
    // Visible, in no cast until SetCast.
    CastMemberImage();
    // From an animation file (a bare name is looked for under cfg/animations/), or with an
    // empty path from a shared configuration (not owned). Joins the current cast, applies
    // [Init], and stays hidden until a state shows it (unless [Init] visible = 1).
    CastMemberImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                    RemoveListener* removeListener);
    // A plain image member on a cast, visible from the start.
    CastMemberImage(Cast* cast, const std::wstring& imageKey, int x, int y, int priority, bool unused = false);
    ~CastMemberImage() override;

    ConfigFile* AnimConfig() const { return _config; }
    // Shows the member and asks for state n at once (the flag is unused).
    void StartAnimation(int state, bool restart = false);
    // Starts the configuration's animation for the state (nothing when it has none).
    void DoState(int state) override;

    void SetFrame(int column, int row);
    void SetImageResource(const std::wstring& id);
    // Takes ownership.
    void SetImage(Image* image);
    Image* GetImage() const { return _image.get(); }
    // False: an opaque blit.
    void UseTransparency(bool on) { _transparent = on; }
    void SetButtonListener(ButtonListener* listener) { _buttonListener = listener; }
    ButtonListener* GetButtonListener() const { return _buttonListener; }

    int GetNaturalW() const override;
    int GetNaturalH() const override;
    bool Contains(int x, int y) const override;
    bool MouseDown(int x, int y, int button) override;
    void MouseUp(int x, int y, int button) override;
    void Draw(Canvas* target, int castAlpha) override;

protected:
    void ApplyFrame(int column, int row) override;
    void ApplyImage(const std::wstring& imageId) override;
    void PlayCueSound(const std::wstring& id) override;
    // The [Init] keys every image member knows; text members read their own after it.
    virtual void ApplyInit();
    // Delivers ButtonClicked (id, 0) after the input of this frame was handled.
    void PostClick();
    bool EffectiveVisible() const;

    std::unique_ptr<ConfigFile> _ownConfig;
    ConfigFile* _config = nullptr;
    std::unique_ptr<Image> _image;
    // The last faded or scaled drawing, for the next frame.
    fw::DrawCache _drawCache;
    bool _transparent = true;
    fw::ListenerPtr<ButtonListener> _buttonListener;
    bool _pressedInside = false;

private:
    void OpenConfig(const std::wstring& path, ConfigFile* config);
    std::map<int, std::unique_ptr<fw::AnimState>> _states; // null: no such section
};
