#include "screens/WhosThereList.h"

#include "screens/AvatarLoader.h"

PlayerRecordList::~PlayerRecordList() = default;

void PlayerRecordList::Add(ListItem* item) {
    if (auto* record = dynamic_cast<PlayerRecord*>(item))
        records.push_back(*record);
}

void PlayerRecordList::Clear() { records.clear(); }

ListItem* PlayerRecordList::Get(int index) {
    return index >= 0 && index < Count() ? &records[static_cast<size_t>(index)] : nullptr;
}

int PlayerRecordList::Count() { return static_cast<int>(records.size()); }

// built with the screens
void PlayerRecordList::Update() {}
void PlayerRecordList::Sort(int /*mode*/) {}

Cell* WhosThereRowSet::GetCell(int i) { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }

WhosThereList::WhosThereList() = default;
WhosThereList::~WhosThereList() = default;

// built with the screens
bool WhosThereList::ChildNotify(int /*x*/, int /*y*/, int /*button*/) { return true; }
void WhosThereList::Refresh() { ListView::Refresh(); }
void WhosThereList::Init() {}
void WhosThereList::ButtonClicked(int /*id*/, int /*value*/) {}
void WhosThereList::ResetAvatars() {}
AvatarCastMember* WhosThereList::FindAvatarCell(const std::wstring& /*name*/) { return nullptr; }
std::wstring WhosThereList::MenuSection(const PlayerRecord& /*player*/) const { return L"profile"; }
bool WhosThereList::MenuFlag(const PlayerRecord& /*player*/) const { return false; }

void WhosThereList::OnPlayerClicked(const PlayerRecord* player, int /*x*/, int /*y*/) {
    if (player) {
        _menuPlayer = *player;
        _menuPlayerName = player->name;
    }
}
