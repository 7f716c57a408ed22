#pragma once

namespace qv {

// Starts the web engine; call before the application object is made. Linked only into the
// programs that show web pages (the app and the web view's tests).
void startWebEngine();

} // namespace qv
