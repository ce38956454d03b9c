/*
 * Runs the in-game screen: score lists, player panel, chat, lock buttons and the switch of
 * keyboard focus between chat and answer. Init builds the layout for one mode, and Activate then
 * puts the score lists out of sight until an animation cue brings them in. Roster changes arrive
 * through PlayersChanged, which updates the data sources before refreshing their views. Keys,
 * clicks and covers all depend on _answerFocus, which SetAnswerFocus changes together with the
 * input fields. Application, matcher, script and logic are looked up afresh on use, since each of
 * them can be absent.
 */
#include "screens/GameScreen.h"

#include "framework/audio/Sound.h"
#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/config/ConfigFile.h"
#include "game/AnswerInputField.h"
#include "game/ZarnLogic.h"
#include "screens/AvatarLoader.h"
#include "screens/RoomInfo.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPConfigFile.h"
#include "shell/ZarnMPScript.h"
#include "shell/ZarnMatcher.h"

#include <SDL.h>

namespace {

constexpr int KEY_TAB = 9;
constexpr int KEY_RETURN = 13;
constexpr int KEY_KP_ENTER = 271;
constexpr int ALT_KEYS = 256 | 512;
// Above the screen: where hidden score lists wait.
constexpr int HIDDEN_Y = -200;
constexpr int LOST_CONNECTION_STATE = 109;

ZarnMatcher* Matcher() {
    ZarnMP* app = TheApp();
    return app ? app->GetMatcher() : nullptr;
}

ZarnLogic* Logic() {
    ZarnMPScript* script = MainScriptOf(TheApp());
    return script ? script->GetLogic() : nullptr;
}

AnswerInputField* AnswerField() {
    ZarnLogic* logic = Logic();
    return logic ? logic->GetAnswerInput() : nullptr;
}

// Keeps a loaded configuration across repeated Init calls. The animations receive plain pointers
// to these objects, so the screen has to hold on to them.
void LoadOnce(std::unique_ptr<ConfigFile>& config, const wchar_t* path) {
    if (!config)
        config = std::make_unique<ConfigFile>(path, false, false, false);
}

// Replaces the list's animation member with a new one playing the configuration.
void StartAnimation(CastMemberImage*& member, ConfigFile* config, CueListener* listener, Cast* cast) {
    // The member is passed by reference, so the caller's field ends up with the new animation
    // after the old one is deleted.
    Cast::SafeDelete(member);
    member = new CastMemberImage(L"", config, listener, nullptr);
    member->SetCast(cast);
    member->StartAnimation(0, false);
}

} // namespace

bool ChatCover::MouseDown(int /*x*/, int /*y*/, int /*button*/) { return true; }

// One cover lies over both inputs, so the click is shared out by x: right of CHAT_PART_X to the
// chat input, otherwise to the answer field. It counts as handled even when neither is found.
bool InactiveChatCover::MouseDown(int x, int y, int button) {
    if (x > CHAT_PART_X) {
        if (auto* screen = dynamic_cast<GameScreen*>(GetParent()))
            screen->GetChatInput().OnMouseDown(x, y, button);
    } else if (AnswerInputField* field = AnswerField()) {
        field->OnMouseDown(x, y, button);
    }
    return true;
}

GameScreen::GameScreen() {
    _backgroundImage = L"img_gamebackground";
    if (_cast)
        _cast->SetName(L"Game screen cast");
}

GameScreen::~GameScreen() {
    // The animation members are held by plain pointers, so they are deleted by hand.
    Cast::SafeDelete(_mainAnimation);
    Cast::SafeDelete(_blueAnimation);
}

void GameScreen::Init(int mode) {
    _mode = mode;
    Debug::SetName(L"GameScreen");
    // Detaches what an earlier Init added, so the screen can be laid out again for another mode.
    RemoveAll(GetCast());

    ZarnMP* app = TheApp();
    ZarnMPScript* script = MainScriptOf(app);
    if (script && script->GetAvatarLoader())
        script->GetAvatarLoader()->Purge();

    // The panel object outlives a game, so lines from the previous one have to be removed here.
    _history.History().Clear();
    _history.Answers().Clear();

    // Panels are attached before their Init or Build, because those add sprites that need a screen
    // to hang in.
    AddChild(&_whosThere);
    _whosThere.Init();
    _whosThere.SetPosition(Point(612, 40));
    _whosThere.SetName(L"GameScreen.list");

    AddChild(&_history);
    _history.Init();
    _history.SetPosition(Point(610, 295));
    _history.SetName(L"GameScreen._history");

    LoadOnce(_openConfig, L"cfg/animations/scorelistopen.cfg");
    LoadOnce(_closeConfig, L"cfg/animations/scorelistclose.cfg");
    LoadOnce(_openBlueConfig, L"cfg/animations/scorelistopenblue.cfg");
    LoadOnce(_closeBlueConfig, L"cfg/animations/scorelistcloseblue.cfg");

    // The blue list is set up in both modes; outside TEAM mode it is kept out of sight by
    // ShowScoreLists and Activate.
    AddChild(&_blueList);
    _blueList.Init(1);
    _blueList.SetPosition(Point(485, 70));
    AddSprite(&_blueTitle, L"img_bluetitle", Point(485, 24), 100);
    AddChild(&_blueHeader);
    _blueHeader.Build(L"img_bluescoreoval", Point(450, 12));

    AddChild(&_mainList);
    if (_mode == TEAM) {
        _mainList.Init(0);
        AddSprite(&_mainTitle, L"img_redtitle", Point(3, 24), 100);
    } else {
        _mainList.Init(-1);
        _mainList.SetPosition(Point(3, 70));
        AddSprite(&_mainTitle, L"img_playerstitle", Point(3, 24), 100);
    }
    _mainList.SetPosition(Point(3, 70));
    AddChild(&_mainHeader);
    _mainHeader.Build(L"img_redscoreoval", Point(70, 12));

    AddSprite(&_chatInputBack, L"img_smallchatinput", Point(610, 549), 100);

    AddTextField(&_chatInput, L"", app ? app->GetFont(2) : nullptr, Point(617, 547), 180, 240, 96);
    _chatInput.SetCaretOffset(0);
    _chatInput.SetColorBoth(ZarnMP::GetPaletteColor(11));
    _chatInput.SetShadowColor(Color(128, 128, 128, 255));
    std::wstring symbols;
    if (ConfigFile* config = app ? app->GetConfig() : nullptr)
        symbols = config->Value(L"chat", L"allowedsymbols", L"NoDefault").AsString();
    // The hash sign is accepted whatever the configuration lists, even when there is none.
    _chatInput.SetAllowedSymbols(symbols + L"#");
    _chatInput.SetScrollable(true);
    _chatInput.SetKeyListener(this);
    _chatInput.Clear();

    // The cover sits 5 below the input's priority, the same distance that SetAnswerFocus restores.
    AddSprite(&_inactiveChatCover, L"img_inactive_chat", Point(609, 549), _chatInput.GetPriority() - 5);
    // Init does not reset _answerFocus, so the focus chosen earlier carries over into the new
    // layout.
    _chatInput.Activate(!_answerFocus);
    if (_answerFocus)
        _inactiveChatCover.Show();
    else
        _inactiveChatCover.Hide();
    _inactiveChatCover.AllowInput(true);

    AddButton(&_lockButton, ID_LOCK, L"img_lock", this, Point(653, 270), 100);
    AddButton(&_unlockButton, ID_UNLOCK, L"img_unlock", this, Point(653, 270), 100);
    AddButton(&_sendButton, ID_SEND, L"img_smallsubmit", this, Point(680, 569), 100);
    _sendButton.SetPriority(97, false);

    // The label still points at the old font until AddLabel gives it the new one.
    auto font = std::make_unique<Font>();
    font->Init(L"fonts/arial.ttf", 14, 1);
    AddLabel(&_roomLabel, L"Room", font.get(), Point(616, 1), 180, 25);
    _roomLabelFont = std::move(font);
    _roomLabel.Justify(2, false);
    _roomLabel.SetDropShadow(1, 1, Color(248, 248, 255, 255), 128);
    _roomLabel.SetColor(Color(0, 0, 0, 255), true);
    if (ZarnMatcher* matcher = Matcher())
        _roomLabel.SetText(RoomBaseName(matcher->_room.name));

    AddSprite(&_chatCover, L"img_chatcover", Point(609, 298), 20);
    // Starts fully transparent; the EnableChat call at the end fades it in unless the room has
    // fullchat.
    _chatCover.SetAlpha(0);
    // Both covers take clicks: the chat cover to swallow them, the other to hand them on.
    _chatCover.AllowInput(true);
    _inactiveChatCover.AllowInput(true);

    // The main script listens to this button, not the screen, so OnButtonClicked has no case for
    // its id.
    AddButton(&_exitButton, ID_MAIN_MENU, L"img_mainmenu", script, Point(0, 0), 100);
    _exitButton.SetPosition(Point(20, 558));

    EnableChat(false);
    // Has to follow the creation of the buttons, as it returns early while the lock button has no
    // image.
    OnRoomLockChanged();
}

void GameScreen::Tick() {
    ZarnMP* app = TheApp();
    ZarnMatcher* matcher = app ? app->GetMatcher() : nullptr;
    if (!matcher || !matcher->IsInactive())
        return;
    DebugVar(0, L"GameScreen::Tick() - inactive for too long, leaving the room");
    // The main script's way out finds no client left, so it is deleted here only.
    app->DeleteMatcher();
    if (ZarnMPScript* script = app->GetScript()) {
        script->_errorText = L"You have been inactive for too long.";
        script->ChangeState(LOST_CONNECTION_STATE, 50);
    }
}

// Runs the same steps for switching on and off: the lists always start hidden and the headers show
// the lists' top scores.
void GameScreen::Activate(bool on) {
    ChatScreen::Activate(on);
    _blueHeader.Show(_mode == TEAM);
    if (_mode == TEAM)
        _blueTitle.Show();
    else
        _blueTitle.Hide();
    ShowScoreLists(false);
    SetHeaderScores(-1, -1);
}

// Unlike the base class, this leaves the input's background in place and lays the chat cover over
// the panel instead.
void GameScreen::EnableChat(bool on) {
    if (on)
        _sendButton.Show();
    else
        _sendButton.Hide();
    FadeChatCover(!on);
}

void GameScreen::FadeChatCover(bool show) {
    ZarnMatcher* matcher = Matcher();
    // In a room with fullchat the cover fades out even when chat is being disabled. Without a
    // matcher it is shown on request.
    if (show && (!matcher || !matcher->_room.fullchat))
        _chatCover.FadeShow(500);
    else
        _chatCover.FadeHide(500);
}

// Each source is updated before its view is refreshed; the other way round, the rows would show
// the old players.
void GameScreen::PlayersChanged() {
    _whosThere.Records().Update();
    _whosThere.Refresh();
    _mainList.Players().Update();
    _mainList.Refresh();
    if (_mode == TEAM) {
        _blueList.Players().Update();
        _blueList.Refresh();
    }
    _history.History().Update();
    _history.Answers().Update();
    _history.Refresh();
    if (ZarnMatcher* matcher = Matcher())
        _roomLabel.SetTextIfChanged(RoomBaseName(matcher->_room.name));
    OnRoomLockChanged();
}

// Does less than PlayersChanged: the score lists, room name and lock buttons stay as they are, and
// the player records are not updated.
void GameScreen::RefreshLists() {
    _history.History().Update();
    _history.Answers().Update();
    _whosThere.Refresh();
}

void GameScreen::SendChatLine() {
    // The sound is decided first because the base class empties the input after sending.
    if (!_chatInput.GetText().empty())
        Sound::Play(L"AU_M_MENUSELECTIONS");
    ChatScreen::SendChatLine();
}

void GameScreen::OnRoomLockChanged() {
    if (!_lockButton.GetImage())
        return;
    ZarnMP* app = TheApp();
    if (!app)
        return;
    const PlayerRoster& roster = app->GetRoster();
    bool lockable = app->_lockEnabled && roster.players.size() > 1;
    // A team game needs someone on each side. Three players who are all red pass the size test,
    // yet the lock button stays disabled.
    if (lockable && _mode == TEAM) {
        std::vector<PlayerRecord> blue, red;
        roster.GetBluePlayers(blue, false, true);
        roster.GetRedPlayers(red, false, true);
        lockable = !blue.empty() && !red.empty();
    }
    _lockButton.SetEnabled(lockable);
    _unlockButton.SetEnabled(app->_lockEnabled);
    // Without a matcher the lock state is unknown, so both buttons keep their visibility.
    if (ZarnMatcher* matcher = app->GetMatcher()) {
        const bool locked = matcher->IsRoomLocked();
        if (locked) {
            _lockButton.Hide();
            _unlockButton.Show();
        } else {
            _lockButton.Show();
            _unlockButton.Hide();
        }
    }
}

void GameScreen::ButtonClicked(int id, int /*value*/) { OnButtonClicked(id); }

void GameScreen::OnButtonClicked(int id) {
    switch (id) {
    case ID_SEND:
        SendChatLine();
        break;
    case ID_LOCK:
    // Both buttons send the same request. Without a matcher the case ends before the dialog
    // appears or locking is switched off.
    case ID_UNLOCK: {
        ZarnMP* app = TheApp();
        ZarnMatcher* matcher = app ? app->GetMatcher() : nullptr;
        if (!matcher)
            break;
        if (ZarnMPScript* script = app->GetScript())
            script->ShowBootLockDialog(L"lockconfirm", L"", L"");
        matcher->SendLockRequest();
        app->SetLockEnabled(false);
        break;
    }
    case ID_SUBMIT:
        if (ZarnLogic* logic = Logic())
            logic->SubmitAnswer();
        break;
    default:
        break;
    }
}

// The score list animations report here because they are started with this screen as listener. The
// lists appear only when the matching cue arrives.
void GameScreen::Cue(CastMember* /*member*/, int code, int value) {
    if (code == CUE_CODE && value == CUE_LISTS_SHOWN)
        ShowScoreLists(true);
}

void GameScreen::Cue(CastMember* /*member*/, int /*code*/, const std::wstring& /*text*/) {}

// The number is an int, so this reaches the Cue overload that shows the lists, not the empty text
// one.
void GameScreen::CuePoint(CastMember* member, int code, int number) { Cue(member, code, number); }

void GameScreen::OnKeyDown(CastMember* /*input*/, int /*key*/, int /*mods*/, wchar_t /*character*/, bool /*down*/,
                           const std::wstring& /*text*/) {
    Sound::Play(L"AU_DIALOG_SELECT");
}

void GameScreen::ClearPlayers() {
    ZarnMP* app = TheApp();
    ZarnMPScript* script = MainScriptOf(app);
    if (AvatarLoader* loader = script ? script->GetAvatarLoader() : nullptr)
        loader->ClearAvatarsToUpdate();
    if (app)
        app->GetRoster().Clear();
    _whosThere.ResetAvatars();
}

void GameScreen::AnimateScoreLists(bool open) {
    StartAnimation(_mainAnimation, open ? _openConfig.get() : _closeConfig.get(), this, GetCast());
    if (_mode == TEAM)
        StartAnimation(_blueAnimation, open ? _openBlueConfig.get() : _closeBlueConfig.get(), this, GetCast());
    // Closing moves the lists away at once while the animation plays. Opening leaves them hidden
    // until its cue calls ShowScoreLists.
    if (!open)
        ShowScoreLists(false);
}

// The lists are moved instead of hidden. Init places the blue one on screen in every mode, so
// hiding moves both, while showing brings it back in TEAM mode only.
void GameScreen::ShowScoreLists(bool shown) {
    if (shown) {
        _mainList.SetPosition(Point(3, 70));
        if (_mode == TEAM)
            _blueList.SetPosition(Point(485, 70));
    } else {
        _mainList.SetPosition(Point(3, HIDDEN_Y));
        _blueList.SetPosition(Point(485, HIDDEN_Y));
    }
    _listsShown = shown;
}

void GameScreen::HighlightPlayer(const std::wstring& name, bool on) {
    _mainList.HighlightPlayer(name, on);
    if (_mode == TEAM)
        _blueList.HighlightPlayer(name, on);
}

void GameScreen::HighlightAll(bool on) {
    _mainList.HighlightAll(on);
    if (_mode == TEAM)
        _blueList.HighlightAll(on);
}

void GameScreen::RefreshScoreLists() {
    _mainList.Refresh();
    if (_mode == TEAM)
        _blueList.Refresh();
}

// A value of -1 asks for the top score of the list, so it cannot be shown as a score.
// SetHeaderScores(30, -1) shows 30 on the main header and the blue list's top score on the other.
void GameScreen::SetHeaderScores(int main, int blue) {
    _mainHeader.SetScore(main == -1 ? _mainList.GetTopScore() : main);
    if (_mode == TEAM)
        _blueHeader.SetScore(blue == -1 ? _blueList.GetTopScore() : blue);
}

// The roster and the lists are told separately; changing just one would leave them with different
// points.
void GameScreen::SetPlayerPoints(const std::wstring& name, int points) {
    if (ZarnMP* app = TheApp())
        app->GetRoster().SetPoints(name, points);
    _mainList.SetPlayerPoints(name, points);
    if (_mode == TEAM)
        _blueList.SetPlayerPoints(name, points);
}

void GameScreen::SortScoreListsByPoints() {
    _mainList.Sort(3);
    if (_mode == TEAM)
        _blueList.Sort(3);
}

// The result does not say which list the row belongs to: 2 may be in either one. The main list is
// searched first.
int GameScreen::FindScoreRow(const std::wstring& name) {
    const int row = _mainList.IndexOfPlayer(name);
    return row != -1 ? row : _blueList.IndexOfPlayer(name);
}

// Returns true only when the key was used. ChatInput ignores that answer and treats Tab and Enter
// as handled anyway.
bool GameScreen::KeyPressed(int key, int mods) {
    if (key == KEY_TAB) {
        // While the cover lies over the chat, focus must not move there by Tab. Tab with Alt is
        // left alone too.
        if (_chatCover.IsVisible() || (mods & ALT_KEYS))
            return false;
        ToggleFocus();
        return true;
    }
    if (key != KEY_RETURN && key != KEY_KP_ENTER)
        return false;
    if (!_answerFocus) {
        SendChatLine();
        return true;
    }
    ZarnLogic* logic = Logic();
    AnswerInputField* field = logic ? logic->GetAnswerInput() : nullptr;
    // Enter submits only while the answer field is visible and open. A field is found only through
    // the logic, so logic is not null after this test.
    if (!field || !field->IsVisible() || !field->AllowInput())
        return false;
    logic->SubmitAnswer();
    return true;
}

// Closes one input and opens the other, so typing reaches only one of them. The flag is stored
// first and kept even when no answer field exists yet.
void GameScreen::SetAnswerFocus(bool answer) {
    _answerFocus = answer;
    ZarnLogic* logic = Logic();
    AnswerInputField* field = logic ? logic->GetAnswerInput() : nullptr;
    if (answer) {
        _chatInput.AllowInput(false);
        // A field that takes the keys is drawn: a cleared one waits hidden until then.
        if (field && logic->IsAnswerInputEnabled()) {
            field->AllowInput(true);
            field->SetAlpha(255);
            field->Show();
            field->SetFocus();
        }
    } else {
        if (field) {
            field->AllowInput(false);
            field->SetAlpha(255);
        }
        _chatInput.AllowInput(true);
        _chatInput.SetFocus();
    }
    // Puts the input back 5 above the cover, matching Init. The cover is shown only while the
    // answer has the focus, so that a click on it can be passed on to the right field.
    _chatInput.SetPriority(_inactiveChatCover.GetPriority() + 5, false);
    if (_answerFocus)
        _inactiveChatCover.Show();
    else
        _inactiveChatCover.Hide();
}

void GameScreen::ToggleFocus() { SetAnswerFocus(!_answerFocus); }
