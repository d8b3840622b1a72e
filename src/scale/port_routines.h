#pragma once
// The port routines of the peripherals unit (Rotinas): open, close, test and find the serial
// ports and the TCP connection that a TParametrizacaoPeriferico describes. Problems are
// reported with the ".:: Advertência ::." warning boxes through the prompt service; callers
// learn the outcome from the results.
//
// The port argument is a component: a TComPort (serial) or a TClientSocket (TCP); anything
// else is an unknown device.

#include "scale/routine_helpers.h"
#include "scale/terminal_parameters.h"

#include <QString>

class QObject;

namespace station {

class TComPort;
class TComDataPacket;
class TClientSocket;

// Name of the port settings file in the temporary folder.
inline QString portIniName() { return QStringLiteral("PORT.INI"); }

// Opens the scale's serial port (true when opened) or starts connecting the TCP client
// (always false; wait with AguardaConexaoBalanca).
bool AbrePortaBalanca(QObject *componente, const TParametrizacaoPeriferico &parametro);
// Opens the first bar-code reader on `porta` with the packet splitter `pacote`.
bool AbrePortaLeitor(QObject *porta, TComDataPacket *pacote, TParametrizacaoPeriferico parametro);
// Closes a serial port (storing its settings in PORT.INI) or a socket.
void FechaPorta(QObject *componente);
// Stores a serial port's settings in `diretorio` (the temporary folder when blank) + `arquivo`.
void GravaConfiguracaoPorta(QObject *porta, const QString &diretorio, const QString &arquivo);
// True when the port can be opened for exclusive use right now.
bool PortaSerialDisponivel(const QString &porta);
// Waits for the TCP scale to connect; warns and returns false when it did not.
bool AguardaConexaoBalanca(TClientSocket *cliente);
// Finds the scale's serial port when the item asks for it (detectar_porta_serial = 1).
void DetectaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, TComPort *porta);
// Opens `porta` on `nomePorta` and returns what arrives within about 124 ms.
QString LeituraTestePorta(TComPort *porta, const QString &nomePorta);
// Records a detected port for the scale item on the server.
void GravaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta);

// Waits and probe sizes (milliseconds, reads, characters, ports).
namespace port_timing {
constexpr int reopenTcpMs = 250;
constexpr int connectWaitMs = 600;
constexpr int probeSleepMs = 4;
constexpr int probeReads = 31;
constexpr int probeReadSize = 1024;
constexpr int probePorts = 20;
} // namespace port_timing

} // namespace station
