// Searching PATH.
#include "FindOnPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed list of the usual folders is searched.
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // An empty entry, as in "a::b" or a leading or trailing colon, stands for the current
        // folder.
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        struct stat status {};
        // Only a regular file this process may execute matches; a folder or a non-executable file
        // of that name is passed over.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // The last entry has no colon after it, which ends the search.
        if (colon == std::string_view::npos)
            return {};
        folders.remove_prefix(colon + 1);
    }
}
