#pragma once
// The game screen's list of the room's players, with rank and avatar; a click opens the
// user menu for that player.

#include "screens/Layout.h"
#include "screens/PlayerRecord.h"

#include <string>

class AvatarCastMember;

class WhosThereList : public LayoutGroup {
public:
    WhosThereList();
    ~WhosThereList() override;

    virtual void Init();
    virtual void Refresh();
    virtual void ResetAvatars();
    virtual void OnPlayerClicked(PlayerRecord* player, int x, int y);
    // The avatar sprite of the first row showing exactly that player, or null.
    AvatarCastMember* FindAvatarCell(const std::wstring& name);

    // The player whose user menu is open.
    PlayerRecord _menuPlayer;
    std::wstring _menuPlayerName;
};
