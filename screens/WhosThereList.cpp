#include "screens/WhosThereList.h"

WhosThereList::WhosThereList() = default;
WhosThereList::~WhosThereList() = default;

// built with the screens
void WhosThereList::Init() {}
void WhosThereList::Refresh() {}
void WhosThereList::ResetAvatars() {}
AvatarCastMember* WhosThereList::FindAvatarCell(const std::wstring& /*name*/) { return nullptr; }
void WhosThereList::OnPlayerClicked(PlayerRecord* player, int /*x*/, int /*y*/) {
    if (player) {
        _menuPlayer = *player;
        _menuPlayerName = player->name;
    }
}
