#pragma once
// A button image of four frames in a row: normal, over, pressed, disabled. A click
// (press and release inside it) reports ButtonClicked (id, 0) while it is enabled.

#include "framework/cast/CastMemberImage.h"

class CastMemberButton : public CastMemberImage {
public:
    CastMemberButton();
    CastMemberButton(const std::wstring& configPath, ConfigFile* config, CueListener* cueListener,
                     RemoveListener* removeListener);
    // A plain button on a cast, visible.
    CastMemberButton(Cast* cast, const std::wstring& imageKey, int id, int x, int y, int priority,
                     ButtonListener* listener);
    ~CastMemberButton() override;

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return _enabled; }

    bool MouseDown(int x, int y, int button) override;
    void MouseUp(int x, int y, int button) override;
    void OnMouseOver(int x, int y, bool over) override;

private:
    void ShowLook();
    bool _enabled = true;
    bool _over = false;
    bool _down = false;
};
