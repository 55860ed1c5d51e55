// What came of trying to open a front end: the front end, or why there is
// none, and whether that ends the start (a part of the program is missing
// or broken) or the next front end may be tried.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

namespace platform {

struct FrontEndOpening {
    std::unique_ptr<FrontEnd> frontEnd;
    // When there is none, why, as the end of a sentence ("no display could
    // be opened", "there is no terminal that can show the dialog").
    std::string whyNot;
    bool fatal = false;
};

}  // namespace platform
