// Parsing drag scripts and spreading each drag over its frames.
#include "DragScript.h"

#include <algorithm>
#include <cstdlib>

#include "ScriptEntries.h"
#include "WholeNumber.h"

namespace {

// Drags longer than this many pixels along an axis are refused: far beyond any
// window, and the cursor positions stay within a window message's 16 bits.
constexpr int LongestDrag = 20000;

std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    return quoted.append(text).append(1, '"');
}

// A signed whole number: an optional '-', then decimal digits.
bool ParsePixels(std::string_view text, int& value)
{
    // Only one leading '-' is taken here; any other sign is left to ParseWholeNumber.
    const bool negative = !text.empty() && text.front() == '-';
    // The limit applies to the magnitude, so -20000 and 20000 pass and 20001 fails.
    if (!ParseWholeNumber(negative ? text.substr(1) : text, value) || value > LongestDrag)
        return false;
    value = negative ? -value : value;
    return true;
}

bool ParseEntry(std::string_view entry, int frameCount, Drag& drag, std::string& error)
{
    const std::string where = " in drag script entry " + Quoted(entry);
    const std::size_t first = entry.find(':');
    const std::size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
    // Exactly two colons are needed: "30:200" and "30:1:2:3" both fail here.
    if (second == std::string_view::npos || entry.find(':', second + 1) != std::string_view::npos) {
        error = "drag script entry " + Quoted(entry) + " is not FRAME:DX:DY";
        return false;
    }
    const std::string_view frame = entry.substr(0, first);
    const std::string_view dx = entry.substr(first + 1, second - first - 1);
    const std::string_view dy = entry.substr(second + 1);
    if (!ParseWholeNumber(frame, drag.frame)) {
        error = "frame " + Quoted(frame) + where + " is not a whole number";
        return false;
    }
    // With 300 frames, frame 299 is the last start allowed and 300 is refused.
    if (drag.frame >= frameCount) {
        error = "frame " + std::to_string(drag.frame) + where + " lies past the last frame " +
                std::to_string(frameCount - 1);
        return false;
    }
    // Both distances go through the same check and give the same message.
    for (const auto& [text, value] : {std::pair{dx, &drag.dx}, std::pair{dy, &drag.dy}}) {
        if (!ParsePixels(text, *value)) {
            error = "distance " + Quoted(text) + where + " is not a whole number of pixels from -" +
                    std::to_string(LongestDrag) + " to " + std::to_string(LongestDrag);
            return false;
        }
    }
    return true;
}

}  // namespace

int Drag::Steps() const
{
    // The longer axis is divided by 10 and rounded up, with at least 1 step. dx 200 and dy -35
    // give 20 steps, and a 0:0 drag still takes one.
    const int longer = std::max(std::abs(dx), std::abs(dy));
    return std::max(1, (longer + DragStepPixels - 1) / DragStepPixels);
}

int Drag::XAfter(int step) const
{
    // The long long product keeps dx × step from overflowing, and the last step lands exactly on
    // dx. With dx 25 and 3 steps, x goes 328, 336, 345.
    return DragStartX + static_cast<int>(static_cast<long long>(dx) * step / Steps());
}

int Drag::YAfter(int step) const
{
    return DragStartY + static_cast<int>(static_cast<long long>(dy) * step / Steps());
}

bool DragScript::Parse(std::string_view text, int frameCount, std::string& error)
{
    const auto parse = [&](std::string_view entry, Drag& drag, std::string& fault) {
        return ParseEntry(entry, frameCount, drag, fault);
    };
    if (!ParseScriptEntries(text, "drag script", drags, error, parse))
        return false;
    // The stable sort keeps equal frames in script order, so the check below reports the later
    // entry.
    std::stable_sort(drags.begin(), drags.end(), [](const Drag& a, const Drag& b) { return a.frame < b.frame; });
    // The button goes up before frame + Steps(): the next drag may start there.
    for (std::size_t i = 1; i < drags.size(); ++i) {
        const Drag& before = drags[i - 1];
        // free is the first frame with the button up. A drag at frame 30 with 20 steps frees frame
        // 50, so a next drag may start at 50 but not at 49.
        const int free = before.frame + before.Steps();
        if (drags[i].frame < free) {
            error = "the drag at frame " + std::to_string(drags[i].frame) + " starts before the drag at frame " +
                    std::to_string(before.frame) + " lets go (frame " + std::to_string(free) + ")";
            // Clearing leaves no partly checked drags behind after a refusal.
            drags.clear();
            return false;
        }
    }
    return true;
}
