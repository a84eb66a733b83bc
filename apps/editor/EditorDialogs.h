#pragma once
// The real dialogs and windows behind the editor's commands: file dialogs
// with the dictionary's filters, the preview, the desktop's document opener.

#include "apps/editor/EditorData.h"

class QWidget;

namespace nocteva {

class TfrmEditor;

// The dialogs the editor's commands open, owned by WINDOW.
TEditorDialogs DefaultEditorDialogs(TfrmEditor& window);

// The default extension a save dialog adds to a name typed without one;
// empty where none is added.
std::string DefaultExtension(TEditorFileDialog dialog);

} // namespace nocteva
