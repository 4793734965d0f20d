/*
 * Keeps the process-wide physics settings and forwards queries, steps and syncs to the current
 * PhysicsWorld. Settings come from a JSON file or from built-in values, and LoadSettings leads to
 * ApplySettings, which resets everything before reading the keys. Layer names have to be in place
 * before the collision matrix, because its pairs are given by name. Changes to the matrix reach
 * live worlds only through Refilter.
 */
#include "engine/physics/Physics2D.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace eng {

namespace {

// The matrix is kept symmetric: bit b of masks[a] always equals bit a of masks[b]. SetPair
// maintains this, and filling every row with one value keeps it too.
struct Settings {
    Vec2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    /// masks[a] bit b: layers a and b collide.
    std::array<std::uint32_t, LayerMask::kLayerCount> masks{};
};

// Built on first use, so it also works when called during static initialisation. The masks start
// out as all ones because a zeroed matrix would let nothing collide.
Settings& Current() {
    static Settings s = [] {
        Settings d;
        d.masks.fill(0xffffffffu);
        return d;
    }();
    return s;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < LayerMask::kLayerCount;
}

void Refilter() {
    for (PhysicsWorld* w : PhysicsWorld::LiveWorlds())
        w->RefilterAll();
}

// Ignoring layers 4 and 5 clears bit 5 in row 4 and bit 4 in row 5. An invalid layer changes
// nothing, which lets IgnoreAllOf take the -1 of a failed name look-up. Callers refilter
// afterwards, so a batch of pairs costs one pass.
void SetPair(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b))
        return;
    auto& m = Current().masks;
    std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (ignore) {
        m[static_cast<size_t>(a)] &= ~bitB;
        m[static_cast<size_t>(b)] &= ~bitA;
    } else {
        m[static_cast<size_t>(a)] |= bitB;
        m[static_cast<size_t>(b)] |= bitA;
    }
}

void IgnoreAllOf(int layer) {
    for (int other = 0; other < LayerMask::kLayerCount; ++other)
        SetPair(layer, other, true);
}

// The position in the list is the layer index, so the empty strings hold places 3, 6 and 7 and put
// "Background" at 8.
const std::vector<std::string>& BuiltInLayers() {
    static const std::vector<std::string> names = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Background"};
    return names;
}

} // namespace

Collider2D* Physics2D::OverlapCircle(Vec2 point, float radius, int layerMask) {
    return PhysicsWorld::Current()->OverlapCircle(point, radius, layerMask);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, int layerMask) {
    return PhysicsWorld::Current()->OverlapCircleAll(point, radius, layerMask);
}

// A live world's own gravity takes precedence over the stored setting.
Vec2 Physics2D::gravity() {
    if (PhysicsWorld* w = PhysicsWorld::CurrentIfAny())
        return w->gravity();
    return Current().gravity;
}

void Physics2D::SetGravity(Vec2 g) {
    // Stored first, so the value is kept even when there is no world to receive it.
    Current().gravity = g;
    if (PhysicsWorld* w = PhysicsWorld::CurrentIfAny())
        w->SetGravity(g);
}

Vec2 Physics2D::settingsGravity() {
    return Current().gravity;
}

void Physics2D::Simulate(float seconds) {
    PhysicsWorld::Current()->Step(seconds);
}

void Physics2D::SyncTransforms() {
    PhysicsWorld::Current()->SyncTransforms();
}

bool Physics2D::LayersCollide(int a, int b) {
    // An index outside the table counts as colliding with everything, whereas
    // GetLayerCollisionMask returns an empty mask for it.
    if (!ValidLayer(a) || !ValidLayer(b))
        return true;
    return (Current().masks[static_cast<size_t>(a)] >> b) & 1u;
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    SetPair(a, b, ignore);
    Refilter();
}

int Physics2D::GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer))
        return 0;
    // A row with all bits set comes back as -1.
    return static_cast<int>(Current().masks[static_cast<size_t>(layer)]);
}

int Physics2D::velocityIterations() {
    return Current().velocityIterations;
}
int Physics2D::positionIterations() {
    return Current().positionIterations;
}

// Restores the stored values and refreshes the filters of live worlds. It does not hand gravity to
// a world; SetGravity does that.
void Physics2D::ResetSettings() {
    Settings& s = Current();
    s.gravity = {0.0f, -9.81f};
    s.velocityIterations = 8;
    s.positionIterations = 3;
    s.masks.fill(0xffffffffu);
    LayerMask::SetNames(BuiltInLayers());
    // The names must be set first, since the look-up depends on them.
    IgnoreAllOf(LayerMask::NameToLayer("Background"));
    Refilter();
}

// Returns false when the file can't be opened, can't be parsed or isn't an object; the built-in
// settings are then in force.
bool Physics2D::LoadSettings(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        Log::Error("Physics settings '" + file.string() +
                   "' could not be opened; using the built-in layers, collisions and gravity");
        ResetSettings();
        return false;
    }
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(in);
    } catch (const std::exception& e) {
        Log::Error("Physics settings '" + file.string() + "' is not valid JSON (" + e.what() +
                   "); using the built-in layers, collisions and gravity");
        ResetSettings();
        return false;
    }
    return ApplySettings(j, file.string());
}

bool Physics2D::ApplySettings(const nlohmann::ordered_json& j, const std::string& where) {
    // Resetting first means that keys left out of the file get built-in values, not those of an
    // earlier load. A bad field is logged and passed over, and the result is still true.
    ResetSettings();
    if (!j.is_object()) {
        Log::Error("Physics settings '" + where + "': expected an object; using the built-in settings");
        return false;
    }
    Settings& s = Current();
    auto bad = [&where](const std::string& field, const std::string& why) {
        Log::Error("Physics settings '" + where + "': " + field + ": " + why);
    };

    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "gravity") {
            // The finite test runs on the float because a number such as 1e300 is valid JSON but
            // too large for one.
            if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                std::isfinite(v[0].get<float>()) && std::isfinite(v[1].get<float>()))
                s.gravity = {v[0].get<float>(), v[1].get<float>()};
            else
                bad(key, "expected [x, y]; keeping (0, -9.81)");
        } else if (key == "velocityIterations" || key == "positionIterations") {
            int& target = key == "velocityIterations" ? s.velocityIterations : s.positionIterations;
            // Checked as long long before narrowing: 4294967304 would otherwise shrink to 8 and
            // pass. A value written as 8.0 is refused, as it parses as a floating-point number.
            if (v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 100)
                target = static_cast<int>(v.get<long long>());
            else
                bad(key, "expected a whole number from 1 to 100; keeping " + std::to_string(target));
        } else if (key == "layers") {
            if (!v.is_array()) {
                bad(key, "expected a list of names; keeping the built-in layers");
                continue;
            }
            std::vector<std::string> names;
            for (size_t i = 0; i < v.size(); ++i) {
                if (i >= static_cast<size_t>(LayerMask::kLayerCount)) {
                    bad(key, "more than 32 layers; the rest are left out");
                    break;
                }
                std::string name;
                if (v[i].is_string())
                    name = v[i].get<std::string>();
                else
                    bad(key + "[" + std::to_string(i) + "]", "expected a string; the layer stays unnamed");
                // The first use of a name wins, so a name stands for one index. Empty names are
                // exempt, since several layers may be unnamed.
                if (!name.empty() && std::find(names.begin(), names.end(), name) != names.end()) {
                    bad(key + "[" + std::to_string(i) + "]",
                        "\"" + name + "\" names an earlier layer already; this one stays unnamed");
                    name.clear();
                }
                // Pushed even when empty, because skipping an entry would shift the index of every
                // later layer.
                names.push_back(std::move(name));
            }
            LayerMask::SetNames(names);
        } else if (key != "ignoreCollisions") {
            bad(key, "unknown setting; ignored");
        }
    }

    // The matrix last, once the names are known. Everything collides unless listed here.
    s.masks.fill(0xffffffffu);
    // The key's presence alone replaces the default rule: an empty list makes even "Background"
    // collide with everything.
    if (j.contains("ignoreCollisions")) {
        const auto& list = j["ignoreCollisions"];
        if (!list.is_array())
            bad("ignoreCollisions", "expected a list of [layer, layer] pairs");
        for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
            std::string field = "ignoreCollisions[" + std::to_string(i) + "]";
            const auto& pair = list[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                bad(field, "expected [\"layer\", \"layer\"] (\"*\" for every layer); skipped");
                continue;
            }
            std::string a = pair[0].get<std::string>(), b = pair[1].get<std::string>();
            // -2 stands for every layer and is kept apart from -1, which means the name was not
            // found.
            int la = a == "*" ? -2 : LayerMask::NameToLayer(a);
            int lb = b == "*" ? -2 : LayerMask::NameToLayer(b);
            if (la == -1 || lb == -1) {
                bad(field, "no layer is named \"" + (la == -1 ? a : b) + "\"; skipped");
                continue;
            }
            // With "Water" at index 4, ["Water", "*"] runs only x = 4 against all 32 values of y.
            // SetPair writes both directions, so the order within a pair does not matter.
            for (int x = 0; x < LayerMask::kLayerCount; ++x) {
                if (la != -2 && x != la)
                    continue;
                for (int y = 0; y < LayerMask::kLayerCount; ++y)
                    if (lb == -2 || y == lb)
                        SetPair(x, y, true);
            }
        }
    } else if (int bg = LayerMask::NameToLayer("Background"); bg >= 0) {
        // Reached only when the key is absent and the names now in force still include
        // "Background".
        IgnoreAllOf(bg);
    }
    // ResetSettings already refiltered with the built-in matrix, so live worlds need this second
    // pass to pick up the final one.
    Refilter();
    return true;
}

} // namespace eng
