/*
 * Loads the client's settings once, in the constructor, by turning section and key lookups into
 * typed members that other code then reads directly. Most lookups carry a fallback, so a key left
 * out of the file still gives the member a value. The fonts are created here and belong to this
 * object, which frees them in its destructor. State 11 of the main script takes fonts, colours,
 * widths and positions from here to build the main menu's texts.
 */
#include "shell/ZarnMPConfigFile.h"

#include "framework/gfx/ConfigFileGfx.h"
#include "framework/gfx/Font.h"

namespace {
const Point kOrigin(0, 0);
const Color kBlack(0, 0, 0, 255);
} // namespace

ZarnMPConfigFile::ZarnMPConfigFile(const std::wstring& path, bool flag) : ConfigFile(path, flag, false, false, false) {
    SetName(L"ZarnMPConfigFile");
    // The default is given as text and goes through the same conversion as a configured value:
    // without a short key, L"12" becomes 12.
    auto number = [this](const wchar_t* section, const wchar_t* key, const wchar_t* def) {
        return Value(section, key, def).AsInt();
    };
    // Each section names its face, size and style under the same three keys. The caller gets a raw
    // pointer that the destructor must delete.
    auto font = [this](const wchar_t* section) { return fw::NewFont(*this, section, L"font", L"fontsize", L"fontstyle"); };

    _levelImage = Value(L"level1", L"img", L"NoDefault").AsString();
    _statsPos = ValueAsPoint(L"stats", L"pos", kOrigin);
    _statsColor = ValueAsColor(L"stats", L"col", kBlack);
    _statsWidth = number(L"stats", L"width", L"NoDefault");
    _statsFont = font(L"stats");
    _menuButtonPos = ValueAsPoint(L"menubutton", L"pos", kOrigin);
    _menuButtonImage = fw::NewImage(*this, L"menubutton", L"imgmainmenubtn", false, 4, 1);
    _welcomePos = ValueAsPoint(L"welcome", L"pos", kOrigin);
    _welcomeWidth = number(L"welcome", L"width", L"NoDefault");
    _welcomeColor = ValueAsColor(L"welcome", L"col", kBlack);
    _welcomeShadowColor = ValueAsColor(L"welcome", L"shadowcol", kBlack);
    _welcomeShadow = ValueAsPoint(L"welcome", L"shadow", kOrigin);
    _welcomeFont = font(L"welcome");
    _signInPos = ValueAsPoint(L"signin", L"pos", kOrigin);
    _signInWidth = number(L"signin", L"width", L"NoDefault");
    _signInColor = ValueAsColor(L"signin", L"col", kBlack);
    // Only the sign-in text has a second colour. State 11 passes both to its text, while the
    // welcome and count texts get one colour twice.
    _signInColor2 = ValueAsColor(L"signin", L"col2", kBlack);
    _signInShadowColor = ValueAsColor(L"signin", L"shadowcol", kBlack);
    _signInShadow = ValueAsPoint(L"signin", L"shadow", kOrigin);
    _signInFont = font(L"signin");
    // The two player counts read no colour of their own, because the main menu draws them in the
    // welcome colours.
    _soloCountPos = ValueAsPoint(L"solocount", L"pos", kOrigin);
    _soloCountWidth = number(L"solocount", L"width", L"NoDefault");
    _soloCountFont = font(L"solocount");
    _teamCountPos = ValueAsPoint(L"teamcount", L"pos", kOrigin);
    _teamCountWidth = number(L"teamcount", L"width", L"NoDefault");
    _teamCountFont = font(L"teamcount");
    _questionCountPos = ValueAsPoint(L"questioncount", L"pos", kOrigin);
    _questionCountWidth = number(L"questioncount", L"width", L"NoDefault");
    _questionCountFont = font(L"questioncount");
    _questionCountColor = ValueAsColor(L"questioncount", L"col", kBlack);
    // These text defaults repeat the member initialisers in the header, so change both together.
    _answerTimeShort = number(L"answertimes", L"short", L"12");
    _answerTimeMedium = number(L"answertimes", L"medium", L"15");
    _answerTimeLong = number(L"answertimes", L"long", L"30");
    _answerTimeShortRp = number(L"answertimes", L"shortrp", L"40");
    _answerTimeMediumRp = number(L"answertimes", L"mediumrp", L"45");
    _answerTimeLongRp = number(L"answertimes", L"longrp", L"60");
    // The filter is on unless the file turns it off.
    _chatFilter = Value(L"cussfilter", L"enabled", L"1").AsBool();
    _beta = Value(L"welcome", L"beta", 0).AsBool();
    _staff = Value(L"welcome", L"staff", 0).AsBool();
    _operatorCommands = Value(L"developer", L"operatorcommands", 0).AsBool();
}

ZarnMPConfigFile::~ZarnMPConfigFile() {
    // The menu-button image belongs to the framework.
    delete _statsFont;
    // A font member added to the constructor needs its own delete here.
    delete _welcomeFont;
    delete _signInFont;
    delete _soloCountFont;
    delete _teamCountFont;
    delete _questionCountFont;
}
