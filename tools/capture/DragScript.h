// A drag script: left-button drags of the mouse over the window, written as
// comma-separated FRAME:DX:DY entries, for example "30:200:0,120:0:-80". A drag
// starts at the window's centre with the button going down before frame FRAME,
// moves by DX, DY pixels in steps of at most DragStepPixels, one step a frame from
// FRAME on, and lets go before the frame after its last step. Drags may not
// overlap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr int DragStepPixels = 10;  // along the longer axis, per frame
inline constexpr int DragStartX = 320;     // client pixels: the centre of 640 × 480
inline constexpr int DragStartY = 240;

struct Drag {
    int frame;  // from 0: the first frame that sees the button down
    int dx;     // pixels, right positive
    int dy;     // pixels, down positive

    // Frames with a move: the drag holds the button in frames frame … frame + Steps() − 1.
    int Steps() const;
    // The cursor after `step` moves (0 … Steps()), client pixels.
    int XAfter(int step) const;
    int YAfter(int step) const;

    friend bool operator==(const Drag&, const Drag&) = default;
};

class DragScript {
public:
    // Reads text (the empty text is the script without drags). Every drag must
    // start in a run of frameCount frames and after the one before it has let go.
    // On a fault the result is false and error names the entry and what is wrong.
    bool Parse(std::string_view text, int frameCount, std::string& error);

    // In frame order.
    const std::vector<Drag>& Drags() const { return drags; }

private:
    std::vector<Drag> drags;
};
