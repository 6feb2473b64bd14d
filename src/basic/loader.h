// The loader: source text in, a Program and every syntax error out.
#pragma once

#include "basic/program.h"

#include <string>
#include <string_view>
#include <vector>

namespace basic {

struct LoadResult {
    Program program;           // runnable also with errors: a statement at fault stops the run where it stands
    std::vector<Error> errors; // in the order of the source, at most one per line
};

// The bytes of a program file: UTF-8 (a leading byte-order mark is dropped), or Windows-1250 when they are
// not valid UTF-8. Lines end with LF, CR LF or a CR alone. A line that does not load as written is read
// again the classic way, with keywords split out of the names ("FORI=1TO9").
LoadResult load(std::string_view bytes);

} // namespace basic
