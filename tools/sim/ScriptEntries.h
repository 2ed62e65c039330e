// Reading a script — key presses, drags — from its comma-separated entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reads each entry of text, in order, with parse(entry, item, error) and appends
// the items. The empty text has no entries; an empty entry is a fault: "<what>
// entry N is empty", N counted from 1. At the first fault items is emptied and
// the result is false.
template <class Item, class Parse>
bool ParseScriptEntries(std::string_view text, std::string_view what, std::vector<Item>& items, std::string& error,
                        Parse parse)
{
    items.clear();
    std::size_t start = 0;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t comma = text.find(',', start);
        const std::string_view entry = text.substr(start, comma - start);
        Item item{};
        if (entry.empty())
            error = std::string(what) + " entry " + std::to_string(number) + " is empty";
        if (entry.empty() || !parse(entry, item, error)) {
            items.clear();
            return false;
        }
        items.push_back(item);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return true;
}
