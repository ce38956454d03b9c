/*
 * Holds the settings as public members that are filled in one pass by the constructor and read
 * directly from then on. A changed setting is therefore not picked up by these members until a new
 * object is made.
 */
#pragma once
// The game configuration, cfg/ZarnMP.cfg, read once into members; other parts read further
// keys of the same file with Value.

#include "framework/config/ConfigFile.h"
#include "framework/core/Types.h"

#include <string>

class Font;
class Image;

class ZarnMPConfigFile : public ConfigFile {
public:
    ZarnMPConfigFile(const std::wstring& path, bool flag);
    ~ZarnMPConfigFile() override;

    Point _menuButtonPos;
    Image* _menuButtonImage = nullptr;
    Point _statsPos;
    Color _statsColor;
    int _statsWidth = 0;
    // The font pointers in this class are owned by it. A copy of the object would hold the same
    // pointers, and both destructors would delete them.
    Font* _statsFont = nullptr;
    std::wstring _levelImage;
    Point _welcomePos;
    int _welcomeWidth = 0;
    Color _welcomeColor;
    Color _welcomeShadowColor;
    Point _welcomeShadow;
    Font* _welcomeFont = nullptr;
    Point _signInPos;
    int _signInWidth = 0;
    Color _signInColor;
    Color _signInColor2;
    Color _signInShadowColor;
    Point _signInShadow;
    Font* _signInFont = nullptr;
    Point _soloCountPos;
    int _soloCountWidth = 0;
    Font* _soloCountFont = nullptr;
    Point _teamCountPos;
    int _teamCountWidth = 0;
    Font* _teamCountFont = nullptr;
    Point _questionCountPos;
    int _questionCountWidth = 0;
    Font* _questionCountFont = nullptr;
    Color _questionCountColor;
    // The answer times start with the same numbers the constructor uses as fallbacks, for example
    // 12 here and L"12" there.
    int _answerTimeShort = 12;
    int _answerTimeMedium = 15;
    int _answerTimeLong = 30;
    int _answerTimeShortRp = 40;
    int _answerTimeMediumRp = 45;
    int _answerTimeLongRp = 60;
    bool _chatFilter = true;
    bool _beta = false;
    bool _staff = false;
    // [developer] operatorcommands: the ".." answer-field commands; off for players.
    bool _operatorCommands = false;
};
