#include "platform/qt/qt_front_end.h"

namespace platform {

std::unique_ptr<FrontEnd> OpenQtFrontEnd(int&, char**) { return nullptr; }

}  // namespace platform
