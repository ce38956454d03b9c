// The profile window.
#include "shell/ProfileWindow.h"

#include "comm/OrvoCommMatcherListener.h"
#include "framework/audio/Sound.h"
#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/TextLayout.h"
#include "screens/AvatarLoader.h"
#include "screens/PlayerRecord.h"
#include "screens/ZVScreen.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const Color BLACK(0, 0, 0, 255);
const Color WHITE(255, 255, 255, 255);
const int INFO_Y[12] = {175, 213, 253, 291, 330, 368, 407, 427, 467, 487, 507, 527};
const int STAT_Y[6] = {193, 250, 301, 352, 401, 453};
const int AVATAR_SIZE = 48;

ZarnMPScript* MainScript() {
    ZarnMP* app = TheApp();
    return app ? app->GetScript() : nullptr;
}

Font* AppFont(int index) {
    ZarnMP* app = TheApp();
    return app ? app->GetFont(index) : nullptr;
}

// The loader's thread fills its cache under this lock (SDL's mutexes are recursive, so the
// loader's own lookup may take it again).
struct AvatarLock : AvatarLoader {
    // Naming the member through the derived class is what grants access to it. The resulting
    // pointer to member works on a plain AvatarLoader, so no AvatarLock object is ever needed.
    static SDL_mutex* Of(AvatarLoader* loader) { return loader->*(&AvatarLock::_mutex); }
};

// Wrapped lines first to count-1 of the text, empty where it has fewer.
std::vector<std::wstring> Wrapped(const std::wstring& text, size_t count) {
    std::vector<std::wstring> lines;
    // The width and font match those Show gives the info lines; change them together, or lines
    // will break in the wrong place.
    if (!text.empty())
        StringUtils::WordWrap(text, 170, AppFont(4), lines);
    lines.resize(count);
    return lines;
}

} // namespace

ProfileWindow::ProfileWindow() = default;

ProfileWindow::~ProfileWindow() {
    Hide();
}

std::wstring ProfileWindow::AwardText(const MatcherAward& award) {
    // Indexed by award type. Slot 5 is null because its text depends on the size of the value and
    // is built below, so that type must never reach the general format call.
    static const char* const TEXTS[9] = {"Top Game Answers", "Top Rushpot Answers", "%d Wins in a Row",
                                         "Played %d Games",  "Top Score in Game",   nullptr,
                                         "New Member",       "%d Month Member",     "Perfect Game"};
    if (award.type < 0 || award.type > 8)
        return std::wstring();
    char text[64];
    if (award.type == 5) {
        // Points are cut down, not rounded. A value of 345678 gives k = 345 and "Reached 300K
        // Points"; 1250000 gives k = 1250, then 12 tenths, and "Reached 1.2M Points".
        const int k = award.value / 1000;
        if (k >= 1000)
            std::snprintf(text, sizeof text, "Reached %2.1fM Points", (k / 100) * 0.1);
        else
            std::snprintf(text, sizeof text, "Reached %dK Points", (k / 100) * 100);
    } else {
        // Texts without a %d simply ignore the value.
        std::snprintf(text, sizeof text, TEXTS[award.type], award.value);
    }
    return Debug::S2WS(text);
}

// Closes the window only while its background is visible and belongs to the manager's present
// cast. Otherwise nothing happens, so Show and the destructor can call it without knowing whether
// the window is open.
void ProfileWindow::Hide() {
    AnimationManager* manager = AnimationManager::Instance();
    Cast* cast = manager ? manager->GetCast() : nullptr;
    if (_background.IsVisible() && cast && cast->Contains(&_background))
        Close();
}

// The background is hidden by itself as well as with the group, because Hide reads its visibility
// as the sign that the window is open.
void ProfileWindow::Close() {
    _background.Hide();
    LayoutGroup::Show(false);
}

// The background's number stays one above that of everything else. Show ends with 80, which gives
// the contents 80 and the background 81 and replaces the 79 they were added with.
void ProfileWindow::SetPriority(int priority) {
    for (Label* label : {&_title, &_nameLabel})
        label->SetPriority(priority);
    for (Button* button : {&_closeButton, &_infoTab, &_statsTab, &_awardsTab})
        button->SetPriority(priority);
    for (Sprite* sprite : {&_avatar, &_pageBackground, &_rankIcon})
        sprite->SetPriority(priority);
    for (Label& line : _infoLines)
        line.SetPriority(priority);
    for (Label& line : _statLines)
        line.SetPriority(priority);
    for (int i = 0; i < AWARD_ROWS; ++i) {
        _awardCounts[i].SetPriority(priority);
        _awardIcons[i].SetPriority(priority);
        _awardTexts[i].SetPriority(priority);
    }
    _background.SetPriority(priority + 1);
}

void ProfileWindow::DrawAvatar() {
    auto* canvas = new Canvas(AVATAR_SIZE, AVATAR_SIZE);
    ZarnMPScript* script = MainScript();
    if (AvatarLoader* loader = script ? script->GetAvatarLoader() : nullptr) {
        SDL_mutex* lock = AvatarLock::Of(loader);
        if (lock)
            SDL_LockMutex(lock);
        // The copy is made while the lock is held, so the loader's canvas is not used after its
        // thread may run again. A player with no avatar loaded yet leaves the new canvas as it was
        // created.
        if (Canvas* avatar = loader->GetAvatar(_name))
            canvas->Blit(avatar, 0, 0);
        if (lock)
            SDL_UnlockMutex(lock);
    }
    _avatar.SetImage(new Image(canvas, Rectangle(0, 0, AVATAR_SIZE, AVATAR_SIZE)));
}

// Rebuilds the whole window for one player, whatever was shown before. The members are reused, so
// they are taken out of the cast before being added again. The name is stored early because the
// avatar and the page requests read it.
void ProfileWindow::Show(const std::wstring& name) {
    Hide();
    Sound::Play(L"AU_RUSH_POT_SCORE_BOX", nullptr, -1, 1);
    RemoveAll(GetCast());
    _closeId = CLOSE_ID;
    _name = name;
    // Each opening may ask for stats and awards once more, even for the same player.
    _statsRequested = _awardsRequested = false;
    // The group moves to the screen now on display. With no screen it stays without a parent and
    // the rest is still built.
    if (_parent)
        _parent->RemoveChild(this);
    if (ZVScreen* screen = CurrentScreen)
        screen->AddChild(this);
    else
        Debug::DebugVar(-1, L"ProfileWindow: no screen on display for %s", name.c_str());

    AddSprite(&_background, L"img_profbg", Point(7, 0), 81);
    _background.UseTransparency(true);
    _background.AllowClicks(true);
    _background.AllowInput(true);
    _background.SetName(L"ProfileWindow background");

    AddLabel(&_title, L"Player Profile", AppFont(2), Point(12, 18), 180, 79);
    _title.Justify(2, false);
    _title.SetColor(ZarnMP::GetPaletteColor(5));
    _title.SetDropShadow(1, 1, BLACK, 128);
    _title.SetName(L"ProfileWindow title");

    AddSprite(&_avatar, L"img_avatar", Point(74, 40), 79);
    // Comes after AddSprite, whose stock picture it replaces.
    DrawAvatar();
    _avatar.SetName(L"ProfileWindow avatar");

    // Only the label is shortened; the avatar lookup and the matcher requests use the full name.
    AddLabel(&_nameLabel, NameBeforeAt(name), AppFont(3), Point(12, 90), 180, 79);
    _nameLabel.Justify(2, false);
    _nameLabel.SetColor(ZarnMP::GetPaletteColor(5));
    _nameLabel.SetDropShadow(1, 1, WHITE, 128);
    _nameLabel.SetName(L"ProfileWindow name");

    AddSprite(&_pageBackground, L"img_profpageinfo", Point(11, 152), 79);
    _pageBackground.UseTransparency(true);
    _pageBackground.SetName(L"ProfilePage background");

    ButtonListener* listener = MainScript();
    // The tabs' ids are the page constants themselves, so a clicked tab's id can go straight to
    // SelectPage.
    const struct {
        Button* button;
        int id;
        const wchar_t* image;
        Point position;
        const wchar_t* name;
    } buttons[] = {
        {&_closeButton, CLOSE_ID, L"img_profclose", Point(80, 572), L"ProfileWindow close"},
        {&_infoTab, INFO_PAGE, L"img_proftabinfo", Point(11, 130), L"ProfileWindow info tab"},
        {&_statsTab, STATS_PAGE, L"img_proftabstats", Point(73, 130), L"ProfileWindow stats tab"},
        {&_awardsTab, AWARDS_PAGE, L"img_proftabawards", Point(134, 130), L"ProfileWindow awards tab"}};
    for (const auto& b : buttons) {
        AddButton(b.button, b.id, b.image, listener, b.position, 100);
        b.button->SetPriority(79);
        b.button->SetName(b.name);
    }

    // Page lines start empty and hidden; SelectPage decides which set shows.
    auto pageLine = [&](Label& line, const Point& position, Font* font, int width) {
        AddLabel(&line, L"", font, position, width, 79);
        line.Justify(1, false);
        line.SetColor(BLACK);
        line.SetDropShadow(0, 0, BLACK, 128);
        line.Hide();
    };
    for (int i = 0; i < 12; ++i) {
        pageLine(_infoLines[i], Point(18, INFO_Y[i]), AppFont(4), 170);
        _infoLines[i].SetName(L"ProfileWindow info " + std::to_wstring(i + 1));
    }
    for (int i = 0; i < 6; ++i) {
        pageLine(_statLines[i], Point(18, STAT_Y[i]), AppFont(4), 170);
        _statLines[i].SetName(L"ProfileWindow stat " + std::to_wstring(i + 1));
    }

    AddSprite(&_rankIcon, L"img_smallrank", Point(64, 186), 79);
    _rankIcon.SetFrame(0, 0);
    _rankIcon.Hide();
    _rankIcon.SetName(L"ProfileWindow rank");

    for (int i = 0; i < AWARD_ROWS; ++i) {
        // Rows are 40 pixels apart: row 0 at 185, row 1 at 225, row 2 at 265.
        const int y = 185 + 40 * i;
        const std::wstring row = std::to_wstring(i);
        AddLabel(&_awardCounts[i], L"", AppFont(0), Point(20, y + 3), 20, 79);
        _awardCounts[i].Justify(1, false);
        _awardCounts[i].SetDropShadow(0, 0, BLACK, 128);
        _awardCounts[i].SetName(L"ProfileWindow award count " + row);
        AddSprite(&_awardIcons[i], L"img_profawardicons", Point(35, y), 79);
        _awardIcons[i].SetFrame(0, 0);
        _awardIcons[i].SetName(L"ProfileWindow award icon " + row);
        AddLabel(&_awardTexts[i], L"", AppFont(0), Point(68, y + 3), 128, 79);
        _awardTexts[i].Justify(1, false);
        _awardTexts[i].SetColor(ZarnMP::GetPaletteColor(4));
        _awardTexts[i].SetDropShadow(0, 0, BLACK, 128);
        _awardTexts[i].SetName(L"ProfileWindow award text " + row);
        ShowAwardRow(i, false);
    }

    // Needs every line, icon and row to be in place, since it fills and shows them. The priority
    // call follows the last addition for the same reason.
    SelectPage(INFO_PAGE);
    SetPriority(80);
    SetPosition(Point(603, 0));
}

void ProfileWindow::ShowAwardRow(int row, bool show) {
    for (CastMember* member :
         {static_cast<CastMember*>(&_awardCounts[row]), static_cast<CastMember*>(&_awardIcons[row]),
          static_cast<CastMember*>(&_awardTexts[row])}) {
        if (show)
            member->Show();
        else
            member->Hide();
    }
}

void ProfileWindow::SelectPage(int page) {
    // Stored before anything else because RefreshPage draws the page named here. An unknown page
    // is stored too, but the display stays as it was and RefreshPage then does nothing.
    _page = page;
    if (page != INFO_PAGE && page != STATS_PAGE && page != AWARDS_PAGE)
        return;
    ZarnMPScript* script = MainScript();
    ZarnMP* app = TheApp();
    ZarnMatcher* matcher = app ? app->GetMatcher() : nullptr;

    switch (page) {
    case INFO_PAGE:
        RefreshPage();
        _pageBackground.SetImageResource(L"img_profpageinfo");
        break;
    case STATS_PAGE:
        // Until the reply is in, the matcher is asked once per opening, however often the tab is
        // chosen. Without a matcher the flag stays false, so a later choice tries again. Nothing
        // here waits: the numbers appear at the next RefreshPage after the reply.
        if (script && !script->_statsReceived) {
            if (!_statsRequested && matcher) {
                matcher->GetStats(_name);
                _statsRequested = true;
            }
        } else {
            RefreshPage();
        }
        _pageBackground.SetImageResource(L"img_profpagestats");
        break;
    case AWARDS_PAGE:
        // The same single request as for stats, with its own flag, so asking for one page does not
        // hold back the other.
        if (script && !script->_awardsReceived) {
            if (!_awardsRequested && matcher) {
                matcher->GetAwards(_name);
                _awardsRequested = true;
            }
        } else {
            RefreshPage();
        }
        _pageBackground.SetImageResource(L"img_profpageawards");
        break;
    }

    for (Label& line : _infoLines)
        page == INFO_PAGE ? line.Show() : line.Hide();
    for (Label& line : _statLines)
        page == STATS_PAGE ? line.Show() : line.Hide();
    page == STATS_PAGE ? _rankIcon.Show() : _rankIcon.Hide();
    // With the reply in hand the redraw above chose the rows (a skipped award's row stays
    // hidden); while it is awaited no rows show: the stored list is another player's.
    if (page == AWARDS_PAGE && script && script->_awardsReceived)
        return;
    for (int i = 0; i < AWARD_ROWS; ++i)
        ShowAwardRow(i, false);
}

// Redraws the current page from what the script has stored and sends no request. It does not check
// whose data that is, so callers must first know that the stored reply belongs to this player.
void ProfileWindow::RefreshPage() {
    ZarnMPScript* script = MainScript();
    if (!script)
        return;
    switch (_page) {
    case INFO_PAGE: {
        for (int i = 0; i < 6; ++i)
            _infoLines[i].SetText(script->_profile[i]);
        const std::vector<std::wstring> about = Wrapped(script->_profile[6], 2);
        for (int i = 0; i < 2; ++i)
            _infoLines[6 + i].SetText(about[static_cast<size_t>(i)]);
        const std::vector<std::wstring> more = Wrapped(script->_profile[7], 4);
        for (int i = 0; i < 4; ++i)
            _infoLines[8 + i].SetText(more[static_cast<size_t>(i)]);
        break;
    }
    case STATS_PAGE: {
        const ProfileStats& stats = script->_stats;
        // The order here decides which line each number lands on; the sixth line takes text
        // instead.
        const int numbers[5] = {stats.cr, stats.ber, stats.ngp, stats.hs, stats.tp};
        for (int i = 0; i < 5; ++i)
            _statLines[i].SetTextNumber(numbers[i], true);
        _statLines[5].SetText(stats.lg);
        // A throwaway record, used only to turn the rating into the rank level that picks the
        // icon's frame.
        PlayerRecord rated;
        rated.SetRating(stats.cr);
        _rankIcon.SetFrame(rated.GetRankLevel(), 0);
        break;
    }
    case AWARDS_PAGE: {
        // Awards beyond the rows available are not shown.
        const int count = static_cast<int>(std::min<size_t>(script->_awards.size(), AWARD_ROWS));
        for (int i = 0; i < count; ++i) {
            const MatcherAward& award = script->_awards[static_cast<size_t>(i)];
            // Tested before the type is used as an icon frame. A skipped award leaves a gap and
            // later ones do not move up: types 0, 9 and 2 fill rows 0 and 2, given three rows.
            if (award.type < 0 || award.type > 8) {
                Debug::DebugVar(-1, L"ProfileWindow: award type %d skipped", award.type);
                ShowAwardRow(i, false);
                continue;
            }
            _awardCounts[i].SetTextNumber(award.num, false);
            _awardIcons[i].SetFrame(award.type, 0);
            _awardTexts[i].SetText(AwardText(award));
            ShowAwardRow(i, true);
        }
        // Hides rows a longer list may have left showing.
        for (int i = count; i < AWARD_ROWS; ++i)
            ShowAwardRow(i, false);
        break;
    }
    default:
        break;
    }
}
