// The scripted keys and drags as SDL events, pushed onto SDL's event queue so that
// the window layer turns them into window messages and the program's message loop
// takes them as it takes a user's. A frame's events are pushed before that frame:
// frame 0's when the program shows its window, every later frame's once the frame
// before it is drawn.
#pragma once

#include <cstdint>

#include "DragScript.h"
#include "KeyScript.h"

class InputFeed {
public:
    InputFeed(const KeyScript& keys, const DragScript& drags) : keys(keys), drags(drags) {}

    // Pushes what changes between frame − 1 and frame: keys going down or up, and
    // a drag's button and moves. windowId is the SDL window of the program.
    void PushInputOf(int frame, std::uint32_t windowId) const;

private:
    bool KeyDownIn(int virtualKey, int frame) const;

    const KeyScript& keys;
    const DragScript& drags;
};
