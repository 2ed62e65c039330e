// Parsing key scripts and pressing their keys in the key-state table.
#include "KeyScript.h"

#include <algorithm>

#include "KeyStateSeam.h"
#include "KeyboardFeatures.h"
#include "ScriptEntries.h"
#include "WholeNumber.h"

namespace {

// The letter of each feature key is its virtual-key code.
bool VirtualKeyOfLetter(std::string_view letter, int& virtualKey)
{
    // Only one-character names are accepted. The character is compared byte for byte with each
    // feature key's code, so only a character equal to a code matches.
    if (letter.size() != 1)
        return false;
    for (const FeatureKey& key : FeatureKeyCodes) {
        if (key.virtualKey == static_cast<unsigned char>(letter.front())) {
            virtualKey = key.virtualKey;
            return true;
        }
    }
    return false;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

bool ParseEntry(std::string_view entry, int frameCount, KeyDown& down, std::string& error)
{
    // The " in key script entry" tail is built once and shared by every message below.
    const std::string where = " in key script entry " + Quoted(entry);
    // The entry is split at its first '@', so in "X@1@2" the frame text is "1@2", which fails the
    // whole-number check.
    const std::size_t at = entry.find('@');
    if (at == std::string_view::npos) {
        error = "key script entry " + Quoted(entry) + " is not KEY@FRAME";
        return false;
    }
    const std::string_view letter = entry.substr(0, at);
    const std::string_view frame = entry.substr(at + 1);
    if (!VirtualKeyOfLetter(letter, down.virtualKey)) {
        error = "unknown key " + Quoted(letter) + where + " (keys are Z X C V B)";
        return false;
    }
    if (!ParseWholeNumber(frame, down.frame)) {
        error = "frame " + Quoted(frame) + where + " is not a whole number";
        return false;
    }
    // The frame must lie below frameCount. With 300 frames, frame 300 is rejected and the message
    // names 299 as the last frame.
    if (down.frame >= frameCount) {
        error = "frame " + std::to_string(down.frame) + where + " lies past the last frame " +
                std::to_string(frameCount - 1);
        return false;
    }
    return true;
}

}  // namespace

bool KeyScript::Parse(std::string_view text, int frameCount, std::string& error)
{
    const auto parse = [&](std::string_view entry, KeyDown& down, std::string& fault) {
        return ParseEntry(entry, frameCount, down, fault);
    };
    // parse reads one entry for ParseScriptEntries, which fills entries and reports the first
    // fault.
    if (!ParseScriptEntries(text, "key script", entries, error, parse))
        return false;
    // stable_sort keeps the text order among entries of the same frame, as Entries promises.
    // PressKeysOf's equal_range needs this order by frame.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KeyDown& a, const KeyDown& b) { return a.frame < b.frame; });
    return true;
}

void KeyScript::PressKeysOf(int frame) const
{
    // The comparator looks at frames only, so the key in the probe KeyDown{0, frame} does not
    // matter. equal_range gives the run of entries for this frame, which is empty when there are
    // none.
    const auto [first, last] = std::equal_range(
        entries.begin(), entries.end(), KeyDown{0, frame},
        [](const KeyDown& a, const KeyDown& b) { return a.frame < b.frame; });
    // Every feature key is set up or down, so a key held in the previous frame is released unless
    // this frame lists it again. That is how one key in consecutive frames becomes one held press.
    for (const FeatureKey& key : FeatureKeyCodes) {
        const bool down = std::any_of(first, last, [&](const KeyDown& d) { return d.virtualKey == key.virtualKey; });
        SetKeyStateDown(key.virtualKey, down);
    }
}

void ReleaseFeatureKeys()
{
    // Every key is set up, whatever the script last pressed.
    for (const FeatureKey& key : FeatureKeyCodes)
        SetKeyStateDown(key.virtualKey, false);
}
