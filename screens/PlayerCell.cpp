/*
 * Draws one player row from a PlayerRecord and keeps it current as the row is handed other
 * players. WhosThereCell::SetData creates and places the members, and PlayerCell::Refresh then
 * changes their frames, colours and texts in place. RowValues gives both the same defaults for a
 * row without a player. The avatar's _name remembers whose picture the row stands for, so the
 * loader is asked for a new one when the player changes.
 */
#include "screens/PlayerCell.h"

#include "framework/cast/Cast.h"
#include "framework/gfx/Font.h"
#include "screens/AvatarLoader.h"
#include "screens/PlayerRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <cstdio>

namespace {

AvatarLoader* Loader() {
    ZarnMPScript* script = MainScriptOf(TheApp());
    return script ? script->GetAvatarLoader() : nullptr;
}

void AskForAvatar(const std::wstring& name) {
    if (AvatarLoader* loader = Loader())
        loader->AddAvatarToLoad(name);
}

Font* AppFont(int index) {
    ZarnMP* app = TheApp();
    return app ? app->GetFont(index) : nullptr;
}

// What a row shows of its record; the defaults stand for an empty row.
struct RowValues {
    explicit RowValues(const PlayerRecord* record) {
        if (!record)
            return;
        name = record->name;
        rank = record->GetRankLevel();
        finished = record->finished;
        points = record->servletPoints;
    }
    std::wstring name;
    int rank = 0;
    bool finished = false;
    int points = 0;
};

} // namespace

std::wstring PointsText(int points) {
    if (points > 999999) {
        wchar_t text[32];
        // 2,500,000 becomes "2.5M" and 1,000,000 becomes "1.0M"; 999,999 is still written in full.
        std::swprintf(text, 32, L"%.1fM", points * 0.000001);
        return text;
    }
    return std::to_wstring(points);
}

std::wstring FitText(const std::wstring& text, Font* font, int width) {
    std::wstring fitted = text;
    // Without a font nothing is measured and the text comes back uncut.
    while (!fitted.empty() && font && font->TextWidth(fitted) > width)
        fitted.pop_back();
    return fitted;
}

PlayerCell::PlayerCell() = default;

PlayerCell::~PlayerCell() {
    Cast::SafeDelete(avatar);
    avatar = nullptr;
}

void PlayerCell::MouseMoved(int x, int y, bool /*flag*/) {
    const Point at = GetAbsolutePosition();
    // The mouse position is tested against the row's absolute position, so it has to be in screen
    // coordinates; bevel frame 0 marks the row under the mouse, frame 1 a row at rest.
    const bool over = Rectangle(at.x, at.y, width, height).Contains(x, y);
    bevel.SetFrame(0, over ? 0 : 1);
}

void PlayerCell::Refresh(ListItem* item) {
    const auto* record = dynamic_cast<const PlayerRecord*>(item);
    const RowValues row(record);
    Color nameColor(0, 0, 0, 255);
    if (record)
        nameColor = ZarnMP::GetPaletteColor(record->team == 1 ? 5 : 6);

    value.SetTextIfChanged(PointsText(row.points));
    rank.SetFrame(row.rank, 0);
    name.SetColor(nameColor, true);
    // The fitted name is compared with the fitted name stored before, so an unchanged player is
    // not drawn again even when the name had to be cut.
    name.SetTextIfChanged(FitText(NameBeforeAt(row.name), name.GetFont(), NAME_WIDTH));
    background.SetFrame(0, row.finished ? 1 : 0);
    if (avatar) {
        // A row without a player keeps nothing of the one who left it.
        if (avatar->_name.empty() || (!record && avatar->_name != L"default")) {
            avatar->_name = L"default";
            avatar->SetImageResource(L"img_avatar");
            avatar->SetScale(AvatarLoader::AVATAR_SCALE, 0);
        }
        // Comparing names keeps a refresh of the same player from resetting a loaded picture and
        // asking for it again.
        if (record && avatar->_name != record->name) {
            avatar->_name = record->name;
            // Never the previous player's face while the new one is on its way.
            avatar->SetImageResource(L"img_avatar");
            avatar->SetScale(AvatarLoader::AVATAR_SCALE, 0);
            AskForAvatar(record->name);
        }
    }
    // The flag goes first, because Cell::Show reads it and would keep a newly filled row hidden.
    SetFilled(item != nullptr);
    Show(item != nullptr);
}

void WhosThereCell::SetData(ListItem* item, const std::wstring& image) {
    const auto* record = dynamic_cast<const PlayerRecord*>(item);
    const RowValues row(record);

    AddSprite(&background, image, Point(0, 0), 100);
    background.AllowInput(true);
    // The row takes its size from the background, so the image must be set before; the list stacks
    // its rows by this height and divides by it to find the row at a screen position.
    width = background.GetW();
    height = background.GetH();
    background.SetFrame(0, row.finished ? 1 : 0);

    if (!avatar)
        avatar = new AvatarCastMember(row.name.empty() ? L"default" : row.name);
    AddSprite(avatar, L"img_avatar", Point(0, 0), 100);
    avatar->SetPriority(98, false);
    avatar->SetScale(AvatarLoader::AVATAR_SCALE, 0);
    avatar->SetPosition(Point(-7, -7));
    avatar->Show();
    if (record && !avatar->_name.empty())
        AskForAvatar(avatar->_name);

    AddSprite(&rank, L"img_smallrank", Point(96, 0), 98);
    rank.SetFrame(row.rank, 0);
    rank.UseTransparency(false);

    AddSprite(&bevel, L"img_profile_bevel", Point(-1, 0), 90);
    bevel.SetFrame(0, 1);

    const std::wstring shown = NameBeforeAt(row.name);
    AddLabel(&name, shown, AppFont(4), Point(33, 8), NAME_WIDTH, 100);
    name.SetDropShadow(0, 0, Color(0, 0, 0, 255), 128);
    name.SetColor(Color(0, 0, 255, 255), true);
    // AddLabel has stored the uncut name, so this draws again just when fitting shortened it.
    name.SetTextIfChanged(FitText(shown, name.GetFont(), NAME_WIDTH));

    AddLabel(&value, PointsText(row.points), AppFont(0), Point(125, 8), 44, 100);
    value.SetDropShadow(0, 0, Color(0, 0, 0, 255), 128);
    value.Justify(3, true);

    SetFilled(item != nullptr);
    Show(item != nullptr);
}
