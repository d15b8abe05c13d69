// The new files that write_file() writes beside their final names: each
// is named NAME.tilegrab-part-XXXXXX and held under an flock(2) lock by
// the run writing it, from its making until it is renamed into place or
// removed.  A run killed at once (SIGKILL) leaves its part behind,
// unlocked; a later run removes such parts, and never one that a run
// still writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tilegrab {

// Between the final name and mkstemp's six characters.
inline constexpr std::string_view kPartMarker = ".tilegrab-part-";

// The final name of a part's name (NAME of NAME.tilegrab-part-XXXXXX), or
// empty when `name` is no part's.
std::string_view final_name_of_part(std::string_view name);

// Makes and locks a new part for `path` (its name in `part`), mode 0600;
// the descriptor, or -1 with errno set.
int make_part(const std::string& path, std::string& part);

// Removes from `dir` every part left by a run that ended before it
// renamed or removed it: a regular file of this user, named as a part of
// a final name that `own` takes, and not locked.  Each path removed goes
// to `removed`.
void remove_leftover_parts(
    const std::string& dir, const std::function<bool(std::string_view)>& own,
    const std::function<void(const std::string&)>& removed);

}  // namespace tilegrab
