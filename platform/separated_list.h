// Lists kept in one string, as PATH, XDG_DATA_DIRS and QT_QPA_PLATFORM keep
// theirs: entries between separators, where an empty entry names nothing.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The non-empty entries of list, in order.
inline std::vector<std::string> SplitList(std::string_view list, char separator) {
    std::vector<std::string> entries;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(separator), list.size());
        if (end > 0) entries.emplace_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return entries;
}

}  // namespace platform
