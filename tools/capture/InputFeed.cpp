// Pushing key and mouse events onto SDL's queue.
#include "InputFeed.h"

#include <SDL.h>

#include <algorithm>

#include "KeyboardFeatures.h"

namespace {

void PushKey(int virtualKey, bool down, std::uint32_t windowId)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The feature keys are letters: their virtual-key code is the upper-case
    // letter, SDL's key code the lower-case one.
    event.key.keysym.sym = SDLK_a + (virtualKey - 'A');
    event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (virtualKey - 'A'));
    SDL_PushEvent(&event);
}

void PushButton(bool down, int x, int y, std::uint32_t windowId)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PushMove(int fromX, int fromY, int x, int y, std::uint32_t windowId)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    // The left-button mask makes every move read as a drag with the button held.
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    // The relative motion is the step from the cursor's previous position.
    event.motion.xrel = x - fromX;
    event.motion.yrel = y - fromY;
    SDL_PushEvent(&event);
}

}  // namespace

bool InputFeed::KeyDownIn(int virtualKey, int frame) const
{
    // A key is down in a frame only when an entry names that key at exactly that frame.
    return std::any_of(keys.Entries().begin(), keys.Entries().end(),
                       [&](const KeyDown& down) { return down.frame == frame && down.virtualKey == virtualKey; });
}

void InputFeed::PushInputOf(int frame, std::uint32_t windowId) const
{
    for (const FeatureKey& key : FeatureKeyCodes) {
        const bool down = KeyDownIn(key.virtualKey, frame);
        // An event is pushed only on a change, and every key counts as up before frame 0. With X@0
        // alone, frame 0 pushes X down and frame 1 pushes X up.
        if (down != (frame > 0 && KeyDownIn(key.virtualKey, frame - 1)))
            PushKey(key.virtualKey, down, windowId);
    }
    for (const Drag& drag : drags.Drags()) {
        const int step = frame - drag.frame;  // moves already made before this frame
        // Take a drag at frame 30 with 3 steps. Frame 30 pushes the button down at the centre and
        // the first move, frames 31 and 32 push moves, and frame 33 lets go at the end point.
        if (step < 0 || step > drag.Steps())
            continue;
        if (step == 0)
            PushButton(true, drag.XAfter(0), drag.YAfter(0), windowId);
        if (step < drag.Steps())
            PushMove(drag.XAfter(step), drag.YAfter(step), drag.XAfter(step + 1), drag.YAfter(step + 1), windowId);
        else
            PushButton(false, drag.XAfter(step), drag.YAfter(step), windowId);
    }
}
