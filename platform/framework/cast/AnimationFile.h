#pragma once
// Reading the animation files' [Init] and [State n] sections.
//
// [Init]: image, frame (col, row), pos (x, y; "a..b" takes a random value), priority,
//   alpha, scale, visible (default 0), transparency, smoothing, perpixel, deleteonremove,
//   id, name; text members also text, font | fontface/fontsize/fontstyle, color, width,
//   justify (1 left, 2 centre, 3 right), shadow (dx, dy), shadowcolor, shadowalpha, spacing.
// [State n], every key optional:
//   show, hide = 1 | pos = x, y | image = id | frame = col, row | priority = n
//   move = [x0, y0] -> x1, y1  or  by = dx, dy | movetime, movedelay = ms
//   ease = linear | in | out | inout (movement, alpha and scale)
//   alpha = [a0] -> a1, ms [, delay] | scale = [s0] -> s1, ms [, delay]
//   frames = c0..c1, row, ms per frame [, loop]
//   duration = ms (default: the end of the longest finite track)
//   cuepoints = when:number, ...   -> CuePoint (member, 13, number); when = ms or "end"
//   cues = when:code:value, ...    -> Cue (member, code, value)
//   sound = id [, ms]              -> Sound::Play (id, nullptr, -1, 1) at that offset
//   next = n [, delay] | hide | remove
// Entering a state drops the old state's tracks and unfired cues; at the end, "next" is
// asked for before the end cues are delivered, so a listener's own ChangeState wins.

#include "framework/cast/CastMember.h"

#include <string>
#include <vector>

class ConfigFile;

namespace fw {

// A key of the file or its parents; false when missing.
bool AnimKey(const ConfigFile* config, const std::wstring& section, const std::wstring& key, std::wstring& value);
// "a, b, c" as trimmed fields.
std::vector<std::wstring> AnimFields(const std::wstring& value, wchar_t separator = L',');
// A number, or a range "a..b" that takes a value from fw::Rand.
bool AnimInt(const std::wstring& text, int& out);
bool AnimDouble(const std::wstring& text, double& out);
// "x, y" (either may be a range).
bool AnimPoint(const std::wstring& text, Point& out);

// The [State n] section; false when the file has none. Bad values are logged and skipped.
bool ParseAnimState(const ConfigFile* config, int state, AnimState& out);

} // namespace fw
