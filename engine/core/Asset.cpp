/*
 * Keeps the installed loader in a function-local static, built on first use so no static
 * initialisation order matters, and gives a null result without a reason the error "not found".
 */
#include "engine/core/Asset.h"

namespace eng {

namespace {
AssetResolver& Resolver() {
    static AssetResolver resolver;
    return resolver;
}
} // namespace

void SetAssetResolver(AssetResolver resolver) {
    Resolver() = std::move(resolver);
}

AssetPtr ResolveAsset(const std::string& address, std::string& error) {
    AssetResolver& r = Resolver();
    if (!r) {
        error = "no asset loader is installed";
        return nullptr;
    }
    AssetPtr asset = r(address, error);
    if (!asset && error.empty())
        error = "not found";
    return asset;
}

} // namespace eng
