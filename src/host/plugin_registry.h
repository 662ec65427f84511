#pragma once

#include <map>
#include <memory>
#include <string>

namespace pestrel {

class BinaryMessenger;

// What a host plug-in gets to register itself: the messenger that carries its channels.
class PluginRegistrar final {
public:
    explicit PluginRegistrar(BinaryMessenger& messenger) : messenger_(messenger) {}
    BinaryMessenger& messenger() const { return messenger_; }

private:
    BinaryMessenger& messenger_;
};

// The host's plug-ins by key; each key gets one registrar.
class PluginRegistry final {
public:
    explicit PluginRegistry(BinaryMessenger& messenger) : messenger_(messenger) {}

    // The registrar for `key`, or null when a plug-in already registered under that key.
    PluginRegistrar* registrarFor(const std::string& key);
    // Whether a plug-in registered under `key`.
    bool contains(const std::string& key) const { return registrars_.count(key) != 0; }

private:
    BinaryMessenger& messenger_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace pestrel
