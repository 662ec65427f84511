#include "host/plugin_registry.h"

namespace pestrel {

PluginRegistrar* PluginRegistry::registrarFor(const std::string& key) {
    auto [it, added] = registrars_.try_emplace(key);
    if (!added) return nullptr;
    it->second = std::make_unique<PluginRegistrar>(messenger_);
    return it->second.get();
}

}  // namespace pestrel
