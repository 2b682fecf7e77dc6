#include "Framework/Utils/ApplicationUtil.h"

namespace tessary {

bool ApplicationUtil::ApplicationDestroy = false;

} // namespace tessary
