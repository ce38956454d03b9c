/*
 * Turns the text of animation files into typed values, and a whole state section into an
 * AnimState. AnimKey finds the raw text along the chain of parent files, AnimFields cuts it up,
 * and AnimInt, AnimDouble and AnimPoint convert the pieces. ParseAnimState goes through the keys
 * one by one and carries on after a value it cannot read, so one bad key does not cost the rest of
 * the section. Random ranges are drawn while parsing, so parsing the same state twice can give
 * different results.
 */
#include "framework/cast/AnimationFile.h"

#include "framework/config/ConfigFile.h"
#include "framework/core/Clock.h"
#include "framework/core/StringUtils.h"

#include <cwchar>

namespace fw {

namespace {

// A state may be written in a parent file alone, so the section counts as present if one file of
// the chain has it.
bool HasSectionChain(const ConfigFile* config, const std::wstring& section) {
    for (const ConfigFile* c = config; c; c = c->GetParent())
        if (c->HasSection(section))
            return true;
    return false;
}

void Bad(const ConfigFile* config, const std::wstring& section, const std::wstring& key,
         const std::wstring& value) {
    Debug::DebugVar(-1, L"Animation %s [%s] %s: cannot read \"%s\"", config->GetPath().c_str(), section.c_str(),
                    key.c_str(), value.c_str());
}

bool ParseEase(const std::wstring& v, Ease& out) {
    if (WcsICmp(v, L"linear") == 0)
        out = Ease::Linear;
    else if (WcsICmp(v, L"in") == 0)
        out = Ease::In;
    else if (WcsICmp(v, L"out") == 0)
        out = Ease::Out;
    else if (WcsICmp(v, L"inout") == 0)
        out = Ease::InOut;
    else
        return false;
    return true;
}

// "[from] -> to" with the tail fields after the first comma of the "to" part:
// "0 -> 255, 250, 100" gives from 0, to 255, rest {250, 100}.
bool SplitArrow(const std::wstring& v, std::wstring& from, std::wstring& to) {
    // Without an arrow the whole text goes to "to" and the answer is false. "-> 5" answers true
    // with an empty from, which callers read as "no start value given".
    size_t arrow = v.find(L"->");
    if (arrow == std::wstring::npos) {
        from.clear();
        to = StringUtils::Trim(v);
        return false;
    }
    from = StringUtils::Trim(v.substr(0, arrow));
    to = StringUtils::Trim(v.substr(arrow + 2));
    return true;
}

// "when" fields of cues: a number of ms or "end".
bool ParseWhen(const std::wstring& t, AnimCue& cue) {
    if (WcsICmp(t, L"end") == 0) {
        cue.atEnd = true;
        return true;
    }
    // A negative time is refused. cue.when may have been written by then, so the caller has to
    // drop the cue on false.
    return AnimInt(t, cue.when) && cue.when >= 0;
}

} // namespace

// Looks up key by key, nearest file first, so a child file can override one key of a section and
// inherit the others. value is left alone when the key is missing.
bool AnimKey(const ConfigFile* config, const std::wstring& section, const std::wstring& key, std::wstring& value) {
    for (const ConfigFile* c = config; c; c = c->GetParent()) {
        if (c->HasKey(section, key)) {
            value = c->Value(section, key, L"").AsString();
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> AnimFields(const std::wstring& value, wchar_t separator) {
    std::vector<std::wstring> out;
    std::wstring cur;
    for (wchar_t c : value) {
        if (c == separator) {
            out.push_back(StringUtils::Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no separator after it. Empty fields are kept ("a,,b" gives three), but a
    // blank text gives no fields at all.
    out.push_back(StringUtils::Trim(cur));
    if (out.size() == 1 && out[0].empty())
        out.clear();
    return out;
}

bool AnimDouble(const std::wstring& text, double& out) {
    std::wstring t = StringUtils::Trim(text);
    if (t.empty())
        return false;
    // A text that starts with ".." is not taken as a range. The ends are parsed by the same
    // function and may come in either order, so "5..1" works like "1..5".
    size_t dots = t.find(L"..");
    if (dots != std::wstring::npos && dots > 0) {
        double a = 0, b = 0;
        if (!AnimDouble(t.substr(0, dots), a) || !AnimDouble(t.substr(dots + 2), b))
            return false;
        if (b < a)
            std::swap(a, b);
        double u = static_cast<double>(fw::Rand()) / static_cast<double>(fw::RAND_MAXIMUM);
        out = a + (b - a) * u;
        return true;
    }
    wchar_t* end = nullptr;
    double v = std::wcstod(t.c_str(), &end);
    // The whole text must be a number: "12px" is refused, and out keeps its old value.
    if (end == t.c_str() || *end != 0)
        return false;
    out = v;
    return true;
}

bool AnimInt(const std::wstring& text, int& out) {
    std::wstring t = StringUtils::Trim(text);
    size_t dots = t.find(L"..");
    if (dots != std::wstring::npos && dots > 0) {
        int a = 0, b = 0;
        if (!AnimInt(t.substr(0, dots), a) || !AnimInt(t.substr(dots + 2), b))
            return false;
        if (b < a)
            std::swap(a, b);
        // Both ends can come up: "2..5" gives 2 + Rand % 4.
        out = a + static_cast<int>(static_cast<unsigned>(fw::Rand()) % static_cast<unsigned>(b - a + 1));
        return true;
    }
    double d = 0;
    // Large values are refused before the cast, because converting a double outside the range of
    // int is undefined. Fractions are cut towards zero, so "2.9" gives 2.
    if (!AnimDouble(t, d) || d > 2e9 || d < -2e9)
        return false;
    out = static_cast<int>(d);
    return true;
}

bool AnimPoint(const std::wstring& text, Point& out) {
    auto f = AnimFields(text);
    if (f.size() != 2)
        return false;
    // Parsed into a local first, so out is not left half changed when only the second coordinate
    // is bad.
    Point p;
    if (!AnimInt(f[0], p.x) || !AnimInt(f[1], p.y))
        return false;
    out = p;
    return true;
}

bool ParseAnimState(const ConfigFile* config, int state, AnimState& st) {
    if (!config)
        return false;
    const std::wstring section = L"State " + std::to_wstring(state);
    if (!HasSectionChain(config, section))
        return false;
    // Reset only once the section is known to exist, so the caller's state survives a false
    // answer.
    st = AnimState();
    std::wstring v;
    // Every hit overwrites the shared v, so each block below must finish with v before it asks for
    // the next key.
    auto key = [&](const wchar_t* k) { return AnimKey(config, section, k, v); };
    int flag = 0;
    // An unreadable show or hide keeps its default and, unlike the other keys, is not logged.
    if (key(L"show") && AnimInt(v, flag))
        st.show = flag != 0;
    if (key(L"hide") && AnimInt(v, flag))
        st.hide = flag != 0;
    if (key(L"pos")) {
        if (AnimPoint(v, st.pos))
            st.hasPos = true;
        else
            Bad(config, section, L"pos", v);
    }
    if (key(L"image"))
        st.image = v;
    if (key(L"frame")) {
        Point p;
        if (AnimPoint(v, p)) {
            st.hasFrame = true;
            st.column = p.x;
            st.row = p.y;
        } else {
            Bad(config, section, L"frame", v);
        }
    }
    if (key(L"priority")) {
        if (AnimInt(v, st.priority))
            st.hasPriority = true;
        else
            Bad(config, section, L"priority", v);
    }
    if (key(L"ease") && !ParseEase(v, st.ease))
        Bad(config, section, L"ease", v);
    if (key(L"move")) {
        std::wstring from, to;
        bool hasFrom = SplitArrow(v, from, to);
        Point a, b;
        if (AnimPoint(to, b) && (!hasFrom || from.empty() || AnimPoint(from, a))) {
            st.hasMove = true;
            // "-> 10, 20" is a valid move without a start point: moveFrom then holds a default
            // Point and must not be used.
            st.moveFromGiven = hasFrom && !from.empty();
            st.moveFrom = a;
            st.moveTo = b;
        } else {
            Bad(config, section, L"move", v);
        }
    } else if (key(L"by")) {
        // Here moveTo holds an offset and not a position; moveRelative tells the two apart. "by"
        // is looked at only when there is no "move" key, not even an unreadable one.
        if (AnimPoint(v, st.moveTo)) {
            st.hasMove = true;
            st.moveRelative = true;
        } else {
            Bad(config, section, L"by", v);
        }
    }
    if (key(L"movetime") && !AnimInt(v, st.moveTime))
        Bad(config, section, L"movetime", v);
    if (key(L"movedelay") && !AnimInt(v, st.moveDelay))
        Bad(config, section, L"movedelay", v);

    // "alpha = [a0] -> a1, ms [, delay]" and the same for scale.
    auto track = [&](const wchar_t* name, bool& has, bool& fromGiven, double& from, double& to, int& ms,
                     int& delay) {
        if (!key(name))
            return;
        std::wstring a, rest;
        bool arrow = SplitArrow(v, a, rest);
        auto f = AnimFields(rest);
        double x = 0, y = 0;
        bool ok = !f.empty() && AnimDouble(f[0], y);
        if (ok && arrow && !a.empty())
            ok = AnimDouble(a, x);
        ms = 0;
        delay = 0;
        if (ok && f.size() > 1)
            ok = AnimInt(f[1], ms);
        if (ok && f.size() > 2)
            ok = AnimInt(f[2], delay);
        // The arrow is required even without a start value: "-> 255, 250" is accepted and "255,
        // 250" is logged. from, to and the flags are written only on success, whereas ms and delay
        // are already zeroed for any key that is present.
        if (!ok || !arrow) {
            Bad(config, section, name, v);
            return;
        }
        has = true;
        fromGiven = !a.empty();
        from = x;
        to = y;
    };
    double af = 0, at = 0;
    track(L"alpha", st.hasAlpha, st.alphaFromGiven, af, at, st.alphaTime, st.alphaDelay);
    // Also runs without an alpha key and then stores 0 in both, so hasAlpha has to be checked
    // before they are used. Fractions are cut off.
    st.alphaFrom = static_cast<int>(af);
    st.alphaTo = static_cast<int>(at);
    track(L"scale", st.hasScale, st.scaleFromGiven, st.scaleFrom, st.scaleTo, st.scaleTime, st.scaleDelay);

    if (key(L"frames")) {
        auto f = AnimFields(v);
        // Here ".." separates the first and last frame and is not a random range, so the field is
        // split by hand. "0..7, 1, 80, loop" means frames 0 to 7 of row 1 at 80 ms each, repeated.
        size_t dots = f.empty() ? std::wstring::npos : f[0].find(L"..");
        bool ok = f.size() >= 3 && dots != std::wstring::npos && AnimInt(f[0].substr(0, dots), st.frameFirst) &&
                  AnimInt(f[0].substr(dots + 2), st.frameLast) && AnimInt(f[1], st.frameRow) &&
                  AnimInt(f[2], st.frameTime) && st.frameTime > 0;
        if (ok && f.size() > 3) {
            int loop = 0;
            // The assignment inside the condition is meant: the word "loop" sets the flag and
            // makes the test true. Otherwise the field must be a number, where non-zero means
            // loop.
            ok = (WcsICmp(f[3], L"loop") == 0 && (loop = 1)) || AnimInt(f[3], loop);
            st.framesLoop = loop != 0;
        }
        if (ok)
            st.hasFrames = true;
        else
            Bad(config, section, L"frames", v);
    }
    if (key(L"duration") && !AnimInt(v, st.duration))
        Bad(config, section, L"duration", v);

    if (key(L"cuepoints")) {
        for (const auto& item : AnimFields(v)) {
            auto p = AnimFields(item, L':');
            AnimCue cue;
            // A cue point carries only a time and a number; its code is fixed. In "500:1, end:2"
            // each item stands alone, so a bad one is logged and the others are kept.
            cue.point = true;
            cue.code = 13;
            if (p.size() == 2 && ParseWhen(p[0], cue) && AnimInt(p[1], cue.value))
                st.cues.push_back(cue);
            else
                Bad(config, section, L"cuepoints", item);
        }
    }
    if (key(L"cues")) {
        for (const auto& item : AnimFields(v)) {
            auto p = AnimFields(item, L':');
            AnimCue cue;
            cue.point = false;
            if (p.size() == 3 && ParseWhen(p[0], cue) && AnimInt(p[1], cue.code) && AnimInt(p[2], cue.value))
                st.cues.push_back(cue);
            else
                Bad(config, section, L"cues", item);
        }
    }
    if (key(L"sound")) {
        auto f = AnimFields(v);
        AnimState::SoundCue s;
        // The time is optional; without it s.when keeps its default.
        if (!f.empty() && !f[0].empty() && (f.size() < 2 || AnimInt(f[1], s.when))) {
            s.id = f[0];
            st.sounds.push_back(s);
        } else {
            Bad(config, section, L"sound", v);
        }
    }
    if (key(L"next")) {
        auto f = AnimFields(v);
        // "hide" and "remove" must stand alone, while a state number may be followed by a delay.
        // nextState may be written even when the value is refused, so readers should go by next.
        if (f.size() == 1 && WcsICmp(f[0], L"hide") == 0) {
            st.next = AnimState::Next::Hide;
        } else if (f.size() == 1 && WcsICmp(f[0], L"remove") == 0) {
            st.next = AnimState::Next::Remove;
        } else if (!f.empty() && AnimInt(f[0], st.nextState) && st.nextState >= 0 &&
                   (f.size() < 2 || AnimInt(f[1], st.nextDelay))) {
            st.next = AnimState::Next::State;
        } else {
            Bad(config, section, L"next", v);
        }
    }
    return true;
}

} // namespace fw
