/*
 * Runs the end of a game as a numbered state machine: DoState() does one step, and the next
 * follows from a timed ChangeState(), the end of a voice-over or a cue point from one of the two
 * panels. The first half builds a sorted score table, shows it row by row, credits the points and
 * spotlights the bonus winners; the second shows the local player's statistics and awards. _row is
 * the shared cursor of three loops (table rows, winners, awards), so each has to start with it at
 * 0. InitAnims() must run before the states, which use the cast members without null checks.
 */
#include "game/LogicRPWrapUp.h"

#include "framework/app/Framework.h"
#include "framework/audio/Sound.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/ImageResources.h"
#include "game/ZarnLogic.h"
#include "screens/GameScreen.h"
#include "screens/PlayerRoster.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

// The back, name, score and "FOR FUN!" mark of a row load this one file and differ by the
// animation ShowRow() starts: 1 for the name, 2 for the score, 3 for the mark, 4 or 5 for the
// back.
const wchar_t* const NAME_FILE = L"cfg/animations/rpwrapupname.cfg";
// The statistics share this file in the same way: 1 is a label, 2 or 3 a number, 4 and 6 belong to
// the rating and 5 to the award's text.
const wchar_t* const STATS_FILE = L"cfg/animations/rpwrapupstats.cfg";
// The award type is the frame column in this image, so its column count limits which types can be
// shown.
const wchar_t* const AWARDS_IMAGE = L"img_rpwrapupawards";
// From the name's x to the score's, less a gap.
constexpr int NAME_COLUMN_WIDTH = 100;
// The spotlight's name, left of its points.
constexpr int BIG_NAME_WIDTH = 100;

// A name in a narrow column loses characters from its end until it fits.
void FitName(CastMemberTextImage* text, std::wstring name, int width) {
    // The text is set before each measurement, because GetTextW() tells the width of what is
    // currently set. The loop stops at one character even if that is still too wide, and an empty
    // name passes straight through.
    text->SetText(name, false);
    while (name.size() > 1 && text->GetTextW() > width) {
        name.pop_back();
        text->SetText(name, false);
    }
}

// Award texts by type; fixed formats, filled only with numbers.
const char* const AWARD_TEXTS[] = {"Top Game Answers", "Top Rushpot Answers", "%d Wins in a Row",
                                   "Played %d Games",  "Top Score in Game",   "Reached %dK Points",
                                   "New Member",       "%d Month Member",     "Perfect Game"};
// Takes a double, unlike the %d texts above, so AwardText() fills it with its own snprintf call
// and not through FormatNumber().
const char* const AWARD_MILLIONS = "Reached %2.1fM Points";
// Counted from the table itself. AwardText() needs it to tell a type that has an image but no
// text: with nine texts, type 9 and up are past the end.
constexpr int AWARD_TEXT_COUNT = static_cast<int>(sizeof(AWARD_TEXTS) / sizeof(AWARD_TEXTS[0]));

// The listener passed here is what brings a member's cue points back to CuePoint(). The caller
// owns the returned pointer; the destructor releases it with Drop().
template <class T> T* Make(const wchar_t* file, CueListener* listener, const wchar_t* name) {
    T* member = new T(file, nullptr, listener, nullptr);
    member->SetName(name);
    return member;
}

// Takes the field by reference, so the field itself is null afterwards and does not keep pointing
// at the deleted member.
template <class T> void Drop(T*& member) {
    Cast::SafeDelete(member);
    member = nullptr;
}

// For sounds that nothing waits for: no listener is passed, so their end does not move the state
// machine, unlike the voice-overs that are started with this script as listener.
void PlainPlay(const wchar_t* id) {
    Sound::Play(id, nullptr, -1, 1);
}

// The sum is formed in 64 bits and then cut to the int range, so INT_MAX plus 5000 stays INT_MAX;
// a plain int addition would overflow, which is undefined. A caller with a longer expression
// passes its 64-bit result as a and 0 as b.
int AddClamped(long long a, long long b) {
    const long long sum = a + b;
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

// The format must hold exactly one conversion, for an int. snprintf stops at 63 characters and the
// terminator, so a longer text is cut short and does not overrun the buffer.
std::wstring FormatNumber(const char* format, int number) {
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return Debug::S2WS(text);
}

} // namespace

LogicRPWrapUp::LogicRPWrapUp(ZarnLogic* owner, GameTime* time) : LogicSubScript(owner, time) {
    SetName(L"LogicRPWrapUp");
}

// This body runs before the fields are destroyed, so the row 0 texts are deleted while
// _leaderFont, to which they were given a raw pointer, still exists.
LogicRPWrapUp::~LogicRPWrapUp() {
    Drop(_panel1);
    Drop(_title1);
    Drop(_title2);
    for (int r = 0; r < ROWS; ++r) {
        Drop(_nameBacks[r]);
        Drop(_names[r]);
        Drop(_scores[r]);
        Drop(_forFunTexts[r]);
    }
    Drop(_panel2);
    Drop(_title3);
    Drop(_title4);
    Drop(_gameLabel);
    Drop(_gamePoints);
    Drop(_rpLabel);
    Drop(_rpPoints);
    Drop(_bonusLabel);
    Drop(_bonusPoints);
    Drop(_totalLabel);
    Drop(_totalPoints);
    Drop(_keepLabel);
    Drop(_keepPoints);
    Drop(_ratingLabel);
    Drop(_ratingIcon);
    Drop(_ratingNum);
    Drop(_awardLabel);
    Drop(_award);
    Drop(_bigNameBack);
    Drop(_bigName);
    Drop(_bigScore);
}

// Creates the members; their texts and positions are set later, by the states that bring them on.
// All ROWS rows are made up front, so the states can address a row without asking how many players
// there are.
void LogicRPWrapUp::InitAnims() {
    CueListener* me = static_cast<CueListener*>(this);
    _panel1 = Make<CastMemberImage>(L"cfg/animations/rpwrapuppanel1.cfg", me, L"Panel1");
    _title1 = Make<CastMemberTextImage>(L"cfg/animations/rpwrapuptitle1.cfg", me, L"Title1");
    _title2 = Make<CastMemberTextImage>(L"cfg/animations/rpwrapuptitle2.cfg", me, L"Title2");
    for (int r = 0; r < ROWS; ++r) {
        _nameBacks[r] = Make<CastMemberImage>(NAME_FILE, me, L"NameBack");
        _names[r] = Make<CastMemberTextImage>(NAME_FILE, me, L"Name");
        _scores[r] = Make<CastMemberTextImage>(NAME_FILE, me, L"Score");
        _forFunTexts[r] = Make<CastMemberTextImage>(NAME_FILE, me, L"ForFun");
    }
    _panel2 = Make<CastMemberImage>(L"cfg/animations/rpwrapuppanel2.cfg", me, L"Panel2");
    _title3 = Make<CastMemberTextImage>(L"cfg/animations/rpwrapuptitle3.cfg", me, L"Title3");
    _title4 = Make<CastMemberTextImage>(L"cfg/animations/rpwrapuptitle4.cfg", me, L"Title4");
    _gameLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"GameLabel");
    _gamePoints = Make<CastMemberTextImage>(STATS_FILE, me, L"GamePoints");
    _rpLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"RPLabel");
    _rpPoints = Make<CastMemberTextImage>(STATS_FILE, me, L"RPPoints");
    _bonusLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"BonusLabel");
    _bonusPoints = Make<CastMemberTextImage>(STATS_FILE, me, L"BonusPoints");
    _totalLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"TotalLabel");
    _totalPoints = Make<CastMemberTextImage>(STATS_FILE, me, L"TotalPoints");
    _keepLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"KeepLabel");
    _keepPoints = Make<CastMemberTextImage>(STATS_FILE, me, L"KeepPoints");
    _ratingLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"RatingLabel");
    _ratingIcon = Make<CastMemberImage>(L"cfg/animations/rpwrapuppanel.cfg", me, L"RatingIcon");
    _ratingNum = Make<CastMemberTextImage>(STATS_FILE, me, L"RatingNum");
    _awardLabel = Make<CastMemberTextImage>(STATS_FILE, me, L"AwardLabel");
    _award = Make<CastMemberImage>(L"cfg/animations/rpwrapuppanel.cfg", me, L"Award");
    _bigNameBack = Make<CastMemberImage>(L"cfg/animations/rpwrapupbigname.cfg", me, L"BigNameBack");
    _bigName = Make<CastMemberTextImage>(L"cfg/animations/rpwrapupbigname.cfg", me, L"BigName");
    _bigScore = Make<CastMemberTextImage>(L"cfg/animations/rpwrapupbigname.cfg", me, L"BigScore");
    // The spotlight's name and points share one spot: the points sit at its right end.
    _bigScore->Justify(3, true);
}

// ---------------------------------------------------------------------------------------------
// Rules and texts

int LogicRPWrapUp::ApplyBonusRule(int score) {
    // 199 gives 995 and 200 gives 5200. No score below 200 can reach 5000 this way, so a table
    // score of 5000 or more marks a bonus winner; CreditPoints() and state 8 rely on that gap. 5LL
    // makes the product 64-bit before it is clamped.
    return score >= 200 ? AddClamped(score, 5000) : AddClamped(5LL * score, 0);
}

int LogicRPWrapUp::RowsPause(int players) {
    // Up to four players get the minimum of 5000. From the fifth on each adds 500, so ten players
    // give 8000.
    return std::max(5000, AddClamped(500LL * players, 3000));
}

std::wstring LogicRPWrapUp::Thousands(int points) {
    wchar_t text[32];
    // The remainder is padded to three digits so that its zeros survive: 12005 splits into 12 and
    // 5 and becomes "12,005".
    swprintf(text, 32, L"%d,%03d", points / 1000, points % 1000);
    return text;
}

bool LogicRPWrapUp::AwardText(const LogicAward& award, int frames, std::wstring& text, int& level) {
    // frames is the number of award images. A type without one is refused before the outputs are
    // touched, so on false the caller's text and level are unchanged.
    if (award.type < 0 || award.type >= frames)
        return false;
    // The quantity serves as level unless a case below derives one from the amount. It is not
    // limited to 1 and 2 here; ShowAward() does that when it names the voice-over.
    level = award.quantity;
    text.clear();
    switch (award.type) {
    case 2:
        text = FormatNumber(AWARD_TEXTS[2], award.amount);
        // Level 2 begins at six wins: an amount of 3 reads "3 Wins in a Row" at level 1. For games
        // played, below, it begins at 51.
        level = award.amount > 5 ? 2 : 1;
        break;
    case 3:
        text = FormatNumber(AWARD_TEXTS[3], award.amount);
        level = award.amount > 50 ? 2 : 1;
        break;
    case 5: {
        // k counts whole thousands, and both branches round it down to a multiple of 100.
        // 1,250,000 gives k = 1250, then 12 * 0.1 and "Reached 1.2M Points"; 250,000 gives k = 250
        // and "Reached 200K Points".
        const int k = award.amount / 1000;
        if (k >= 1000) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, AWARD_MILLIONS, (k / 100) * 0.1);
            text = Debug::S2WS(buffer);
            level = 2;
        } else {
            const int shown = 100 * (k / 100);
            text = FormatNumber(AWARD_TEXTS[5], shown);
            // 100,000 to 199,999 points are shown as 100K at level 1; 200K and above are level 2.
            level = shown == 100 ? 1 : 2;
        }
        break;
    }
    case 7:
        text = FormatNumber(AWARD_TEXTS[7], award.amount);
        break;
    default:
        // These texts have no number to fill in and are used as they stand. A type past the end of
        // the table keeps an empty text but is still accepted, since there is an image for it.
        if (award.type < AWARD_TEXT_COUNT)
            text = Debug::S2WS(AWARD_TEXTS[award.type]);
        break;
    }
    return true;
}

int LogicRPWrapUp::GetRowCount() const {
    // The players come from the roster and the entries from the owner's scores, so their numbers
    // can differ, and the panel has room for ROWS. 25 players with 23 entries give 20; 4 players
    // with 6 entries give 4.
    const std::size_t n = std::min({_players.size(), _entries.size(), static_cast<std::size_t>(ROWS)});
    return static_cast<int>(n);
}

CastMemberTextImage* LogicRPWrapUp::GetStatNumber(int line) const {
    // Indexed in the order in which ShowStatistics() lays out its lines; a line added there needs
    // its place here and in GetStatLabel(), and a new upper limit in both.
    CastMemberTextImage* const numbers[] = {_gamePoints, _rpPoints, _bonusPoints, _totalPoints, _keepPoints};
    return line >= 0 && line < 5 ? numbers[line] : nullptr;
}
CastMemberTextImage* LogicRPWrapUp::GetStatLabel(int line) const {
    CastMemberTextImage* const labels[] = {_gameLabel, _rpLabel, _bonusLabel, _totalLabel, _keepLabel};
    return line >= 0 && line < 5 ? labels[line] : nullptr;
}

RushpotScore& LogicRPWrapUp::LocalScoreEntry() {
    // operator[] adds the missing entry: score 0, for points.
    return _owner->_rushpotScores[_owner->_localName];
}

// ---------------------------------------------------------------------------------------------
// Cues

void LogicRPWrapUp::Cue(CastMember* /*member*/, int value, const std::wstring& /*text*/) {
    // Code 11 is the end of a voice-over started with state -1. State 2, and state 7 when there
    // are winners, set no timer and would stand still without it.
    if (value == 11)
        ChangeState();
}

void LogicRPWrapUp::Cue(CastMember* /*member*/, int /*value*/, int /*number*/) {}

void LogicRPWrapUp::CuePoint(CastMember* member, int /*value*/, int /*number*/) {
    // States 3 and 11 wait here for their panel. Value and number are not looked at, so any cue
    // point from either panel moves the state on; a further one in a panel's animation file would
    // skip a step.
    if (member && (member == _panel1 || member == _panel2))
        ChangeState();
}

// Used by a voice-over that was started with a state of its own, such as the award's, which names
// state 14.
void LogicRPWrapUp::ChangeStateSound(int state, int delay) {
    ChangeState(state, delay);
}

// ---------------------------------------------------------------------------------------------
// The panels

void LogicRPWrapUp::BuildScoreTable() {
    ZarnLogic* o = _owner;
    _players.clear();
    _entries.clear();
    if (o->_app)
        o->_app->_roster.GetPlayers(_players, false, true);
    // Rewinds the cursor for states 4 and 5, which show one row per round trip.
    _row = 0;
    // In practice, or with no players in the roster, the table has a single row with the plain
    // Rushpot points; the bonus rule is not applied. The flag is also set in the owner's map,
    // because ShowStatistics() reads it there to choose its "Fun" labels.
    if (o->_practiceMode || _players.empty()) {
        DebugVar(0, L"   _rpScores only has joiner entry");
        PlayerRecord me;
        me.SetName(o->_localName);
        _players.push_back(me);
        LocalScoreEntry().forFun = true;
        _entries.push_back({o->_localName, o->_rushpotPoints, true});
        return;
    }
    DebugVar(0, L"   Team has %d players:", static_cast<int>(_players.size()));
    for (const PlayerRecord& p : _players)
        DebugVar(0, L"      %s", p.name.c_str());
    DebugVar(0, L"   _rpScores has %d entries", static_cast<int>(o->_rushpotScores.size()));
    // The map keeps the names in ascending order.
    for (const auto& [name, score] : o->_rushpotScores) {
        DebugVar(0, L"      %s got %d (for %s)", name.c_str(), score.score, score.forFun ? L"fun" : L"points");
        _entries.push_back({name, ApplyBonusRule(score.score), score.forFun});
    }
    auto dump = [this](const wchar_t* indent) {
        for (const Entry& e : _entries)
            DebugVar(0, L"%s%s got %d (for %s)", indent, e.name.c_str(), e.score, e.forFun ? L"fun" : L"points");
    };
    DebugVar(0, L" ");
    DebugVar(0, L"Starting sort");
    dump(L"   ");
    // Puts the highest score first by swapping entries in place. Tied players do not keep their
    // name order: A 5, B 5, C 9 becomes C, B, A, because C trades places with A. Another sort
    // could give tied players different rows.
    for (std::size_t i = 0; i + 1 < _entries.size(); ++i)
        for (std::size_t j = i + 1; j < _entries.size(); ++j)
            if (_entries[j].score > _entries[i].score) {
                DebugVar(0, L"      ... swapping %d and %d", static_cast<int>(i), static_cast<int>(j));
                std::swap(_entries[i], _entries[j]);
            }
    DebugVar(0, L"Done with sort");
    dump(L"   ");
}

void LogicRPWrapUp::ShowRow(int r) {
    // Covers the empty table as well: state 4 asks for row 0 without checking, and then nothing is
    // shown.
    if (r < 0 || r >= GetRowCount())
        return;
    const Entry& e = _entries[static_cast<std::size_t>(r)];
    DebugVar(0, L"   %s has %d (%s)", e.name.c_str(), e.score, e.forFun ? L"Fun" : L"Pts");
    const int team = _owner->_app ? _owner->_app->_roster.GetTeam(e.name) : -1;
    // Team 0 has a back of its own; any other result, including the -1 used without an app, takes
    // animation 5.
    _nameBacks[r]->StartAnimation(team == 0 ? 4 : 5, false);
    _names[r]->StartAnimation(1, false);
    _scores[r]->StartAnimation(2, false);
    _forFunTexts[r]->StartAnimation(3, false);
    if (r == 0) {
        // The leader's row is bigger; the font lives as long as the texts that use it.
        if (!_leaderFont)
            _leaderFont = std::make_unique<Font>(Framework::GetDefaultFontName(), 24, 0);
        for (CastMemberTextImage* t : {_names[0], _scores[0], _forFunTexts[0]})
            t->SetFont(_leaderFont.get());
    }
    // Has to follow SetFont(), since the leader's larger font changes the width that is measured.
    FitName(_names[r], NameBeforeAt(e.name), NAME_COLUMN_WIDTH);
    _scores[r]->SetTextNumber(e.score, true);
    _forFunTexts[r]->SetText(e.forFun ? L"FOR FUN!" : L" ", false);
    // Rows are 22 apart. Row 1 has its back at 120 and its texts at 117; row 0 has them at 98 and
    // 93, two higher than the formula for the other rows would give, to suit the larger font.
    _nameBacks[r]->Move(175, 98 + 22 * r, true);
    const int y = r == 0 ? 93 : 95 + 22 * r;
    _names[r]->Move(185, y, true);
    _scores[r]->Move(290, y, true);
    _forFunTexts[r]->Move(374, y, true);
}

// Adds each table score to the player's roster points and returns the number of bonus winners. A
// second call would add the points again, so it may run once per game, in state 7. Entries for fun
// are neither credited nor counted. A Rushpot score of 240 stands as 5240 in the table and turns
// 10000 points into 15240; one of 150 adds 750 but makes no winner.
int LogicRPWrapUp::CreditPoints() {
    int winners = 0;
    ZarnMP* app = _owner->_app;
    GameScreen* screen = GameScreenOf(app);
    for (int r = 0; r < GetRowCount(); ++r) {
        const Entry& e = _entries[static_cast<std::size_t>(r)];
        if (e.forFun)
            continue;
        const int before = app ? app->_roster.GetPoints(e.name) : -1;
        const int now = AddClamped(e.score, before);
        if (app)
            app->_roster.SetPoints(e.name, now);
        if (screen)
            screen->SetPlayerPoints(e.name, now);
        if (e.score >= 5000)
            ++winners;
    }
    return winners;
}

// Expects a valid row, which state 8 has checked. The spotlight lines up with the player's row in
// the screen's score list, not with the row in this table.
void LogicRPWrapUp::ShowWinner(int r) {
    const Entry& e = _entries[static_cast<std::size_t>(r)];
    ZarnMP* app = _owner->_app;
    GameScreen* screen = GameScreenOf(app);
    int row = -1;
    if (screen) {
        screen->HighlightPlayer(e.name, true);
        row = screen->FindScoreRow(e.name);
    }
    const int x = app && app->_roster.GetTeam(e.name) == 0 ? 20 : 400;
    // With list row 3 the back goes to y 80 and the name and points to 100. Team 0 is on the left
    // at x 20, the others at 400.
    _bigNameBack->Move(x, 16 * row + 32, true);
    _bigName->Move(x + 30, 16 * row + 52, true);
    _bigScore->Move(x + 30, 16 * row + 52, true);
    FitName(_bigName, NameBeforeAt(e.name), BIG_NAME_WIDTH);
    // CreditPoints() has already run, so this is the player's new total and not the gain from this
    // game.
    const int points = app ? app->_roster.GetPoints(e.name) : 0;
    _bigScore->SetText(Thousands(points), false);
    PlainPlay(L"AU_ANSWER_REVEAL_DING");
}

void LogicRPWrapUp::ShowStatistics() {
    ZarnLogic* o = _owner;
    if (GameScreen* screen = GameScreenOf(o->_app))
        screen->PlayersChanged();
    // Asking for the entry also creates it when it is missing, and such a player then counts as
    // playing for points.
    const bool fun = LocalScoreEntry().forFun;

    _title3->StartAnimation(0, false);
    _title3->SetText(NameBeforeAt(o->_localName), false);
    _title3->Move(175, 120, true);
    _title4->StartAnimation(3, false);
    _title4->SetText(L"This Game", false);
    _title4->Move(153, 165, true);

    // Widened before the first addition, so the three scores cannot overflow on their way to
    // AddClamped().
    const long long sum = static_cast<long long>(o->_playerScore) + o->_rushpotPoints + o->_rushpotBonus;
    const int total = AddClamped(sum, 0);
    struct Line {
        CastMemberTextImage* label;
        const wchar_t* text;
        CastMemberTextImage* number;
        int animation;
        int value;
        bool grouped;
    };
    // For fun, Rushpot and bonus points appear and count in the total but are not kept. With 300
    // from the game, 240 from Rushpot and a bonus of 5000 the total is 5540; "Keep Points" then
    // reads 5540 for points and 300 for fun.
    const Line lines[] = {
        {_gameLabel, L"Game:", _gamePoints, 2, o->_playerScore, false},
        {_rpLabel, fun ? L"Fun Rushpot:" : L"Rushpot:", _rpPoints, fun ? 3 : 2, o->_rushpotPoints, false},
        {_bonusLabel, fun ? L"Fun Bonus:" : L"Bonus:", _bonusPoints, fun ? 3 : 2, o->_rushpotBonus, true},
        {_totalLabel, L"Total Points:", _totalPoints, 2, total, true},
        {_keepLabel, L"Keep Points:", _keepPoints, 2, fun ? o->_playerScore : total, true},
    };
    // The lines land at y 190, 232, 274, 316 and 358. Label and number share x 173; justification
    // 3 moves the number to the right end.
    int y = 190;
    for (const Line& line : lines) {
        line.label->StartAnimation(1, false);
        line.label->Justify(1, true);
        line.label->SetText(line.text, false);
        line.label->Move(173, y, true);
        line.number->StartAnimation(line.animation, false);
        line.number->Justify(3, true);
        line.number->SetTextNumber(line.value, line.grouped);
        line.number->Move(173, y, true);
        y += 42;
    }

    // Both stay 0 when the local player is not found in the roster, which shows a rating of 0 and
    // frame 0 of the rank image.
    int rating = 0;
    int rank = 0;
    if (o->_app) {
        std::vector<PlayerRecord> players;
        o->_app->_roster.GetPlayers(players, false, true);
        for (const PlayerRecord& p : players)
            if (p.name == o->_localName) {
                rating = p.rating;
                rank = p.GetRankLevel();
                break;
            }
    }
    _ratingLabel->StartAnimation(4, false);
    _ratingLabel->Justify(1, true);
    _ratingLabel->SetText(L"Current Rating:", false);
    _ratingLabel->Move(178, 407, true);
    _ratingIcon->StartAnimation(1, false);
    _ratingIcon->SetImageResource(L"img_smallrank");
    _ratingIcon->SetFrame(rank, 0);
    _ratingIcon->Move(348, 407, true);
    _ratingNum->StartAnimation(6, false);
    _ratingNum->Justify(1, true);
    _ratingNum->SetTextNumber(rating, false);
    _ratingNum->Move(388, 415, true);

    DebugVar(0, L"Awards in list:");
    for (const LogicAward& a : o->_awards)
        DebugVar(0, L"   Type = %d, amount = %d, qty = %d", a.type, a.amount, a.quantity);
}

bool LogicRPWrapUp::ShowAward(int r) {
    const LogicAward& award = _owner->_awards[static_cast<std::size_t>(r)];
    int columns = 0;
    int rows = 0;
    // If the grid cannot be read the count is forced to 0, and AwardText() then refuses every
    // type.
    if (!ImageResources::GetFrameGrid(AWARDS_IMAGE, columns, rows))
        columns = 0;
    std::wstring text;
    int level = 1;
    if (!AwardText(award, columns, text, level)) {
        DebugVar(-1, L"   Award type %d cannot be shown (%d award images): skipped", award.type, columns);
        return false;
    }
    DebugVar(0, L"Award text = %s", text.c_str());
    _awardLabel->StartAnimation(5, false);
    _awardLabel->Justify(1, true);
    _awardLabel->SetText(text, false);
    _awardLabel->Move(173, 470, true);
    _award->StartAnimation(1, false);
    _award->SetImageResource(AWARDS_IMAGE);
    _award->SetFrame(award.type, 0);
    _award->Move(358, 440, true);
    PlainPlay(L"AU_RUSH_POT_5X3");
    wchar_t voice[40];
    // Type 2 with an amount of 7 has level 2 and plays VO_AWARD2_2. Any level above 1 is brought
    // down to 2, so a large quantity still names the second recording.
    swprintf(voice, 40, L"VO_AWARD%d_%d", award.type, level > 1 ? 2 : 1);
    DebugVar(0, L"Playing award VO %s", voice);
    // State 14 goes along with the sound, and the end of the voice leads there. State 13 sets no
    // timer when this returns true.
    Sound::Play(voice, 0, static_cast<CueListener*>(this), 14, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The states

void LogicRPWrapUp::DoState(int state) {
    auto log = [&](const wchar_t* label) { DebugVar(0, L"LogicRPWrapUp::DoState( %d ) - %s", state, label); };
    ZarnLogic* o = _owner;
    ZarnMP* app = o->_app;
    ZarnMPScript* script = MainScriptOf(app);
    GameScreen* screen = GameScreenOf(app);
    CueListener* me = static_cast<CueListener*>(this);

    switch (state) {
    case 0:
        log(L"Init");
        ZarnMP::SetChatAllowed(true);
        if (script)
            script->CloseDialogs();
        Sound::Play(L"AU_THINK25", 999, nullptr, -1, 1);
        ChangeState(1, 500);
        break;

    case 1:
        log(L"Drop Scores");
        if (screen) {
            // Practice leaves the score lists alone; otherwise they are brought on unless they are
            // there already.
            if (!o->_practiceMode && !screen->AreScoreListsShown())
                screen->AnimateScoreLists(true);
            screen->HighlightAll(false);
        }
        ChangeState();
        break;

    case 2:
        log(L"Score check");
        Sound::PlayOneOf(L"VO_RP_FINAL_SCORE", 0, me, -1, 1, false);
        break;

    case 3:
        log(L"Show panel 1");
        _panel1->StartAnimation(0, false);
        _panel1->ChangeState(50);
        _title1->StartAnimation(0, false);
        _title1->SetText(L"RUSHPOT", false);
        _title1->ChangeState(10);
        _title2->StartAnimation(0, false);
        _title2->SetText(L"Final Scores", false);
        _title2->ChangeState(10);
        PlainPlay(L"AU_RUSH_POT_PANEL3");
        // Must be done before state 4 shows the first row. That state starts with the panel's cue
        // point, so there is no ChangeState() here.
        BuildScoreTable();
        break;

    case 4:
        log(L"Show panel names, part I");
        ShowRow(_row);
        PlainPlay(L"AU_TOP_ANSWER_BOX_APPEAR");
        ChangeState(5, 20);
        break;

    case 5:
        log(L"Show panel names, part II");
        ++_row;
        // States 4 and 5 alternate: 4 shows the row at the cursor, 5 moves the cursor and goes
        // back while rows remain.
        if (_row < GetRowCount()) {
            ChangeState(4);
        } else {
            PlainPlay(L"AU_APPLAUSE1");
            // Counts players and not rows shown: 24 players give 15000 although the table stops at
            // 20.
            ChangeState(6, RowsPause(static_cast<int>(_players.size())));
        }
        break;

    case 6:
        log(L"Hide panel 1");
        for (CastMember* m : std::initializer_list<CastMember*>{_panel1, _title1, _title2})
            m->ChangeState(100);
        for (int r = 0; r < ROWS; ++r) {
            _nameBacks[r]->ChangeState(100);
            _names[r]->ChangeState(100);
            _scores[r]->ChangeState(100);
            _forFunTexts[r]->ChangeState(100);
        }
        PlainPlay(L"AU_RUSH_POT_PANEL_FLY_AWAY");
        _row = 0;
        if (script) {
            // Blue needs a strict lead in a team game; a tie, or a game without teams, gives red.
            if (script->IsTeamMode() && o->_teamScores[1] > o->_teamScores[0])
                script->_blueSparkles = true;
            else
                script->_redSparkles = true;
        }
        // Practice skips the crediting, the spotlight and the statistics.
        if (o->_practiceMode) {
            ChangeState(16, 1000);
        } else {
            // Started once for all winners; ShowWinner() afterwards just moves these three and
            // changes their texts.
            _bigNameBack->StartAnimation(1, false);
            _bigName->StartAnimation(2, false);
            _bigScore->StartAnimation(3, false);
            ChangeState(7, 1000);
        }
        break;

    case 7:
        log(L"Announce bonuses");
        {
            // Comes before PlayersChanged(), so that the screen is told about the change after the
            // new points are in the roster.
            const int winners = CreditPoints();
            if (screen)
                screen->PlayersChanged();
            if (winners == 0) {
                ChangeState(10, 500);
            } else {
                Sound::PlayOneOf(L"VO_RP_WINNER", 0, me, -1, 1, false);
                _row = 0;
            }
        }
        break;

    case 8: {
        log(L"Add bonuses, part I");
        // The same test as in CreditPoints(), so the spotlights match its count. Other rows pass
        // on to state 9 without the pause of 1000.
        const bool winner = _row < GetRowCount() && !_entries[static_cast<std::size_t>(_row)].forFun &&
                            _entries[static_cast<std::size_t>(_row)].score >= 5000;
        if (winner) {
            ShowWinner(_row);
            ChangeState(9, 1000);
        } else {
            ChangeState();
        }
        break;
    }

    case 9:
        log(L"Add bonuses, part II");
        // Parked out of view above the screen and not sent away, because the next winner uses the
        // same three members.
        _bigNameBack->Move(0, -1000, true);
        _bigName->Move(0, -1000, true);
        _bigScore->Move(0, -1000, true);
        ++_row;
        if (_row < GetRowCount()) {
            ChangeState(8);
        } else {
            // The lists are sorted after the last winner, so their order does not change between
            // two spotlights.
            if (screen)
                screen->SortScoreListsByPoints();
            ChangeState(10, 1000);
        }
        break;

    case 10:
        log(L"Hide bonuses");
        if (screen)
            screen->HighlightAll(false);
        // Without points from the game or from Rushpot, the statistics and awards are skipped.
        if (o->_playerScore == 0 && o->_rushpotPoints == 0)
            ChangeState(16, 500);
        else
            ChangeState(11, 500);
        break;

    case 11:
        log(L"Show panel 2");
        _panel2->StartAnimation(1, false);
        _panel2->ChangeState(50);
        // Plays without a listener: it is the panel's cue point, not the end of this voice, that
        // leads to state 12.
        Sound::PlayOneOf(L"VO_FINALWRAPUPDISPLAY", nullptr, -1, 1, false);
        break;

    case 12:
        log(L"Show player stats");
        ShowStatistics();
        if (!o->_awards.empty()) {
            _row = 0;
            ChangeState(13, 500);
        } else {
            PlainPlay(L"AU_APPLAUSE_LONG");
            ChangeState(16, 10000);
        }
        break;

    case 13:
        log(L"Show awards, part I");
        // The range check stands first and guards the index in ShowAward(). An award that cannot
        // be shown moves on at once; otherwise no voice would play and the sequence would stop
        // here.
        if (_row >= static_cast<int>(o->_awards.size()) || !ShowAward(_row))
            ChangeState(14);
        break;

    case 14:
        log(L"Show awards, part II");
        ++_row;
        if (_row < static_cast<int>(o->_awards.size())) {
            ChangeState(13);
        } else {
            PlainPlay(L"AU_APPLAUSE_LONG");
            ChangeState(16, 5000);
        }
        break;

    case 15:
        Sound::PlayOneOf(L"VO_GAME_WRAPUP", 0, me, 16, 1, false);
        break;

    case 16:
        log(L"End");
        // States 6 and 10 can jump straight here, so some of these members may not have been
        // started in this game.
        for (CastMember* m : std::initializer_list<CastMember*>{
                 _panel2, _title3, _title4, _gameLabel, _gamePoints, _rpLabel, _rpPoints, _bonusLabel, _bonusPoints,
                 _totalLabel, _totalPoints, _keepLabel, _keepPoints, _ratingLabel, _ratingIcon, _ratingNum,
                 _awardLabel, _award})
            m->ChangeState(100);
        if (script)
            script->_redSparkles = script->_blueSparkles = false;
        if (app && app->_matcher)
            app->_matcher->SendRoundReallyOver();
        if (!o->IsSoloGame() && script)
            script->ShowTextImage(L"cfg/animations/waittext2.cfg");
        break;

    default:
        break;
    }
}
