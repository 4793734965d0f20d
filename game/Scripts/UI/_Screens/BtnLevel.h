#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"

#include <memory>
#include <string>

namespace eng {
class Image;
class Label;
} // namespace eng
namespace TabulaImpl {
class Level;
} // namespace TabulaImpl

/// One level button of the level pages: its background shows whether the level is passed, the current one,
/// locked, or locked with a gift; passed levels start on a tap. A button past the last level is a
/// placeholder.
class BtnLevel : public eng::Component {
public:
    eng::Handle<eng::Image> imgBG;
    eng::Handle<eng::Label> txtLevel;
    /// The level's row; null for a placeholder.
    const TabulaImpl::Level* levelData = nullptr;
    std::string levelId;

    BtnLevel() { receivesUpdates = false; }

    void Setup(const TabulaImpl::Level* level);
    /// Background and label from the level's state in the profile.
    void LoadUI();
    void OnClicked();

    /// The label's text for a level number and its two colours ("01", "100").
    static std::string LevelText(const std::string& captionColor, const std::string& numberColor, int number);
};

/// One page of level buttons: `Setup` fills it with a button for each level index in a range.
class LevelContainer : public eng::Component {
public:
    /// Template of one level button.
    std::shared_ptr<eng::Prefab> btnLevelPrefab;

    LevelContainer() { receivesUpdates = false; }

    /// A button for each table index from `first` up to `end` (excluded); past the last level, placeholders.
    void Setup(int first, int end);
};
