#pragma once
// Sounds of the station: the error and success WAV files named by the settings, and the
// system beep. A missing file, a file that is not a WAV, a missing player or a player that
// fails all end in one system beep and never in an error.
//
// Settings:
//   sounds/error    the error sound (default Erro.wav in the data folder)
//   sounds/ok       the success sound (default Ok.wav in the data folder)
//   sounds/player   the command that plays a WAV file given as its last argument
//                   (default: aplay -q, else paplay, when installed)

#include <QString>
#include <functional>

namespace station {

// The system beep. Every beep is counted (beepCount) and passed to the beep hook.
void systemBeep();
int beepCount();
void resetBeepCount();
// Called on every beep (tests observe beeps with it); an empty function removes it.
void setBeepHook(std::function<void()> hook);
// What sounds the beep, on the application's thread (the windows library registers the
// window system's beep); without one a beep is only counted.
void setSystemBeeper(std::function<void()> beep);

// Files of the two sounds as configured.
QString errorSoundFile();
QString okSoundFile();

// Plays a WAV file without waiting for it. Returns false (after one beep) when the file is
// missing or not a WAV, or no player is available; a player that then fails beeps once.
bool playSound(const QString &file);

// The error sound (TocaSomErro) and the success sound.
void TocaSomErro();
void TocaSomOk();

} // namespace station
