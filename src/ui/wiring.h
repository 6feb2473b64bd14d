// Creates the dialogs after the main window, in their order, and connects them to the settings.
#pragma once

class MainWindow;

namespace app {

// The input dialog, the environment dialog, the voice dialog, the sound dialog, the virtual screen and the
// about box, each once, owned by the main window.
void createDialogs(MainWindow& form1);

} // namespace app
