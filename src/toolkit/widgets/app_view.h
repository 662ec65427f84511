#pragma once

#include <QWidget>

class QVBoxLayout;

namespace pestrel {

class BinaryMessenger;
class AudioPlayback;

// The view the host embeds in its main window. The host gives it the services the app may use (the binary
// messenger that carries the named channels, and the audio playback service); the app library installs its
// root widget here at start-up.
class AppView final : public QWidget {
    Q_OBJECT
public:
    explicit AppView(QWidget* parent = nullptr);

    // Replaces the shown root with `root`, which the view then owns.
    void setRoot(QWidget* root);
    QWidget* root() const { return root_; }

    // Services registered by the host before the app starts; the host keeps ownership. Null when not registered.
    void setMessenger(BinaryMessenger* messenger) { messenger_ = messenger; }
    BinaryMessenger* messenger() const { return messenger_; }
    void setAudioPlayback(AudioPlayback* playback) { audioPlayback_ = playback; }
    AudioPlayback* audioPlayback() const { return audioPlayback_; }

private:
    QVBoxLayout* layout_;
    QWidget* root_ = nullptr;
    BinaryMessenger* messenger_ = nullptr;
    AudioPlayback* audioPlayback_ = nullptr;
};

}  // namespace pestrel
