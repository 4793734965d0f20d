/*
 * Gives each booster kind a fixed text name; a value outside the enum falls past the switch to
 * "None".
 */
#include "game/Scripts/Game/Buff/Booster.h"

const char* BoosterName(Booster booster) {
    switch (booster) {
    case Booster::None:
        return "None";
    case Booster::Shield:
        return "Shield";
    case Booster::Freeze:
        return "Freeze";
    case Booster::Bomb:
        return "Bomb";
    case Booster::Random:
        return "Random";
    }
    return "None";
}
