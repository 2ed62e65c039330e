// A key script: which of the keys Z X C V B are down in which frame, written as
// comma-separated KEY@FRAME entries, for example "X@0,C@0,B@120". A key of the
// script is down during its frame only; the same key in two consecutive frames is
// one press held for two frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KeyDown {
    int virtualKey;  // one of FeatureKeyCodes
    int frame;       // from 0

    friend bool operator==(const KeyDown&, const KeyDown&) = default;
};

class KeyScript {
public:
    // Reads text (the empty text is the script without keys). Every frame must lie
    // in a run of frameCount frames. On a fault the result is false and error names
    // the entry and what is wrong with it.
    bool Parse(std::string_view text, int frameCount, std::string& error);
    // Sets the key-state table: exactly the script's keys of this frame are down.
    void PressKeysOf(int frame) const;

    // In frame order, and for one frame in the order of the text.
    const std::vector<KeyDown>& Entries() const { return entries; }

private:
    std::vector<KeyDown> entries;
};

// Lets go of every feature key.
void ReleaseFeatureKeys();
