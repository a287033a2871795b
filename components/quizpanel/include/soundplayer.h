#pragma once

// The one player of the short sounds of the pop-ups and of the classroom,
// which ship in the application folder. Every request passes through here, so
// a test sees what would be heard and can keep the sound device out of it.
// GUI thread only.

#include "quizpanel_export.h"

#include <QHash>
#include <QObject>
#include <QString>

class QUIZPANEL_EXPORT SoundPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Output { Device, Silent };

    static SoundPlayer *instance();

    // Plays "<application folder>/<relativePath>" from its start; a sound that
    // is still playing starts again. A missing or unreadable file is silence.
    void play(const QString &relativePath);
    // The same sound, heard through the class's audience engine (the Agora
    // engine object) where the class has one, else through play().
    void playThroughClassEngine(const QString &relativePath);
    static QString filePath(const QString &relativePath);

    // Test hook: Silent only announces the requests.
    void setOutput(Output output);
    Output output() const { return m_output; }

signals:
    void playRequested(const QString &filePath);

private:
    explicit SoundPlayer(QObject *parent = nullptr);
    void releaseEffects();

    Output m_output = Output::Device;
    // One effect per file, kept: the pop-ups play the same few sounds again and again.
    QHash<QString, QObject *> m_effects; // sound effects made by the sound module
};
