/*
 * Builds a cast member that shows one image and can act as a button. It is set up either from the
 * Init section of a config or directly from an image key, and joins a cast as the last step of
 * construction. States are parsed from the same config on first use and kept by number. A press
 * followed by a release on the member becomes a click, handed to the animation manager's queue
 * when there is one.
 */
#include "framework/cast/CastMemberImage.h"

#include "framework/cast/AnimationFile.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastSound.h"
#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"

#include <cmath>
#include <sys/stat.h>

namespace {

bool FileExists(const std::wstring& path) {
    struct stat st;
    return stat(Debug::WS2S(path).c_str(), &st) == 0;
}

Cast* CurrentCast() {
    AnimationManager* m = AnimationManager::Instance();
    return m ? m->GetCast() : nullptr;
}

} // namespace

CastMemberImage::CastMemberImage() { _visible = true; }

CastMemberImage::CastMemberImage(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                                 RemoveListener* removeListener) {
    // Listeners and Init values are in place before SetCast, so the cast receives a configured
    // member. Called from a constructor, SetCast runs this class's version, not a subclass's
    // override.
    _cueListener = cueListener;
    _removeListener = removeListener;
    OpenConfig(configPath, config);
    ApplyInit();
    if (Cast* cast = CurrentCast())
        SetCast(cast);
}

CastMemberImage::CastMemberImage(Cast* cast, const std::wstring& imageKey, int x, int y, int priority, bool) {
    SetName(imageKey);
    _x = x;
    _y = y;
    _priority = priority;
    // No Init section is read on this path, so visibility has to be switched on here.
    _visible = true;
    SetImageResource(imageKey);
    if (cast)
        SetCast(cast);
}

CastMemberImage::~CastMemberImage() = default;

// With an empty path the caller's config is borrowed and must outlive this member. Otherwise the
// member owns a new ConfigFile that has the given one as its parent.
void CastMemberImage::OpenConfig(const std::wstring& path, ConfigFile* config) {
    if (path.empty()) {
        _config = config;
        if (config)
            SetName(config->GetPath());
        return;
    }
    std::wstring file = path;
    // Only a bare file name is looked up in the animations folder; a path with a slash is taken as
    // it stands.
    if (!FileExists(file) && file.find(L'/') == std::wstring::npos && FileExists(L"cfg/animations/" + file))
        file = L"cfg/animations/" + file;
    // A missing file is only logged: the config object is still created.
    if (!FileExists(file))
        DebugVar(-1, L"Animation file %s is missing", path.c_str());
    _ownConfig = std::make_unique<ConfigFile>(file, config);
    _config = _ownConfig.get();
    // The debug name is the file's own name, without folder and extension.
    std::wstring name = file;
    size_t slash = name.find_last_of(L'/');
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    // A leading dot is not taken for an extension: "bird.ani" gives "bird", but ".ani" stays
    // whole.
    if (dot != std::wstring::npos && dot > 0)
        name = name.substr(0, dot);
    SetName(name);
}

void CastMemberImage::ApplyInit() {
    if (!_config)
        return;
    const std::wstring init = L"Init";
    std::wstring v;
    int n = 0;
    auto key = [&](const wchar_t* k) { return fw::AnimKey(_config, init, k, v); };
    // The image must come before the frame, because SetFrame does nothing while there is no image.
    if (key(L"image"))
        SetImageResource(v);
    if (key(L"frame")) {
        Point p;
        if (fw::AnimPoint(v, p))
            SetFrame(p.x, p.y);
    }
    if (key(L"pos")) {
        Point p;
        if (fw::AnimPoint(v, p)) {
            _x = p.x;
            _y = p.y;
        }
    }
    if (key(L"priority") && fw::AnimInt(v, n))
        _priority = n;
    if (key(L"alpha") && fw::AnimInt(v, n))
        _alpha = std::clamp(n, 0, 255);
    double d = 0;
    if (key(L"scale") && fw::AnimDouble(v, d))
        _scale = d;
    // Unlike the other keys, a missing or unreadable value here does not keep the old setting: it
    // hides the member.
    _visible = key(L"visible") && fw::AnimInt(v, n) && n != 0;
    if (key(L"transparency") && fw::AnimInt(v, n))
        _transparent = n != 0;
    if (key(L"smoothing") && fw::AnimInt(v, n))
        _smoothing = n != 0;
    if (key(L"perpixel") && fw::AnimInt(v, n))
        _perPixel = n != 0;
    if (key(L"deleteonremove") && fw::AnimInt(v, n))
        _deleteOnRemove = n != 0;
    if (key(L"id") && fw::AnimInt(v, n))
        _id = n;
    if (key(L"name"))
        SetName(v);
}

void CastMemberImage::StartAnimation(int state, bool) {
    Show();
    ChangeState(state, 0);
}

void CastMemberImage::DoState(int state) {
    auto it = _states.find(state);
    if (it == _states.end()) {
        auto parsed = std::make_unique<fw::AnimState>();
        // A state that fails to parse is stored as null, so later calls skip it without parsing
        // again.
        if (!fw::ParseAnimState(_config, state, *parsed))
            parsed.reset();
        it = _states.emplace(state, std::move(parsed)).first;
    }
    if (it->second)
        RunAnimState(*it->second, GameTime::Time());
}

void CastMemberImage::SetFrame(int column, int row) {
    if (_image)
        _image->SetFrame(column, row);
}

void CastMemberImage::SetImageResource(const std::wstring& id) {
    Image* image = ImageResources::NewImage(id);
    // An id that yields no image leaves the current one in place.
    if (!image)
        return;
    _image.reset(image);
}

// Takes ownership and deletes the previous image; null leaves the member without one, with a
// natural size of 0 by 0.
void CastMemberImage::SetImage(Image* image) { _image.reset(image); }

int CastMemberImage::GetNaturalW() const { return _image ? _image->GetW() : 0; }
int CastMemberImage::GetNaturalH() const { return _image ? _image->GetH() : 0; }

bool CastMemberImage::Contains(int x, int y) const {
    if (!CastMember::Contains(x, y))
        return false;
    // The scale test also guards the divisions below. At scale 2 with _x = 100, a hit at x = 130
    // tests image column 15.
    if (!_perPixel || !_image || _scale <= 0.0)
        return true;
    int fx = static_cast<int>((x - _x) / _scale);
    int fy = static_cast<int>((y - _y) / _scale);
    return _image->IsOpaqueAt(fx, fy);
}

bool CastMemberImage::MouseDown(int, int, int) {
    if (!_buttonListener)
        return false;
    _pressedInside = true;
    return true;
}

void CastMemberImage::MouseUp(int x, int y, int) {
    bool pressed = _pressedInside;
    // The press ends on any release, so releasing outside cancels the click.
    _pressedInside = false;
    if (pressed && Contains(x, y))
        PostClick();
}

void CastMemberImage::PostClick() {
    fw::ListenerPtr<ButtonListener> listener = _buttonListener;
    int id = _id;
    if (!listener)
        return;
    // The queued call captures copies of the listener and id rather than this, so it does not
    // touch the member when it runs. The listener is tested again at that point.
    if (AnimationManager* m = AnimationManager::Instance())
        m->Post([listener, id]() {
            if (ButtonListener* l = listener)
                l->ButtonClicked(id, 0);
        });
    else
        listener->ButtonClicked(id, 0);
}

void CastMemberImage::Draw(Canvas* target, int castAlpha) {
    if (!_image || !target)
        return;
    // Both alphas multiply: 128 and 128 give 64. Integer division can reach 0, as with 1 and 128,
    // and then nothing is drawn.
    int alpha = _alpha * castAlpha / 255;
    if (alpha <= 0)
        return;
    _image->Draw(target, _x, _y, alpha, static_cast<float>(_scale), _smoothing, _transparent, &_drawCache);
}

void CastMemberImage::ApplyFrame(int column, int row) { SetFrame(column, row); }
void CastMemberImage::ApplyImage(const std::wstring& imageId) { SetImageResource(imageId); }
void CastMemberImage::PlayCueSound(const std::wstring& id) { fw::PlayDecorationSound(id); }
// Only the member's own flag counts; the cast is not consulted.
bool CastMemberImage::EffectiveVisible() const { return _visible; }
