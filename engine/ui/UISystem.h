#pragma once

#include "engine/ui/SafeArea.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UILayout.h"

#include <filesystem>
#include <vector>

namespace eng {

class Engine;
class Painter;

struct UIOptions {
    /// Simulated safe-area insets (the --safe-area flag); none by default.
    SafeAreaInsets safeArea;
    /// Pointer events from touch 0.
    bool pointerEvents = true;
};

/// Reads the UI settings file (content/settings/ui.json when the game ships one):
///     {"safeArea": "0,88,0,34"}    or    {"safeArea": [0, 88, 0, 34]}
/// into `options`. A missing file is no error and changes nothing; a bad one is logged (file, key, reason)
/// and leaves `options` as they were. Returns whether the file was read.
bool LoadUISettings(const std::filesystem::path& file, UIOptions& options);

/// Sets up the UI toolkit on `engine`: after the Update hooks the layout is brought up to date and touch 0
/// becomes pointer events; after LateUpdate the layout is brought up to date again and each canvas that sorts
/// on its own is drawn as a render overlay at its sorting order. Calling it again replaces the hooks.
void InitUI(Engine& engine, const UIOptions& options = {});
/// Removes the hooks and overlays.
void ShutdownUI();

/// The UI's frame work and its bridge to the render module.
class UISystem {
public:
    /// The layout as last resolved.
    static const UIFrame& CurrentFrame();
    /// Brings the layout up to date now (tests, or code that needs fresh rectangles mid-frame): the trees
    /// that changed since they were last laid out are laid out again (see UILayout::Update).
    static const UIFrame& Resolve();
    /// What one batch draws.
    static UIDrawList BuildDrawList(const UIBatch& batch);
    /// What every canvas draws, bottom first.
    static std::vector<UIDrawList> BuildDrawLists();
    /// Draws one list through the painter.
    static void Draw(Painter& painter, const UIDrawList& list);
    /// Draws every canvas now, bottom first (a screenshot without the render module's frame pass).
    static void DrawAll(Painter& painter);
};

} // namespace eng
