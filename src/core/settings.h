#pragma once
// Installation settings: one INI file, each value overridable by an environment variable.
//
// The file is $STATION_CONFIG when set, otherwise /etc/saida-producao/station.ini, otherwise
// station.ini in the user's config folder ($XDG_CONFIG_HOME or ~/.config/saida-producao).
// A key "section/name" is overridden by the variable STATION_SECTION_NAME (upper case, '/'
// and '-' become '_'), e.g. database/host -> STATION_DATABASE_HOST.
//
// Keys in use:
//   database/host, database/port, database/name, database/user, database/password
//                         direct login of the station when the host hands over no connection
//                         (host and port may list several servers, "a,b" and "5432,5433": the
//                         login takes the first that accepts writes, as after a failover)
//   database/target_session_attrs  libpq's choice among several hosts (default "read-write"
//                         when the host lists several)
//   database/role         role set after a direct login (default "vorda_user")
//   database/role_password  kept for installations that protect the role; PostgreSQL enables
//                         a role by membership, so it is read but not needed
//   database/statement_timeout  seconds a statement may run before it is cancelled
//                         (default 30; 0: no limit)
//   database/window_wait_ms  how long a statement waits for the server's answer before the
//                         connection asks it to cancel (default 5000; 0: only the statement
//                         timeout); a server that answers neither loses the session. The label
//                         job waits at least its shelf lock wait and 2 s more.
//   database/connect_timeout    seconds a direct login may wait for the server (default 10)
//   sounds/error, sounds/ok   WAV files (default Erro.wav / Ok.wav in the data folder)
//   sounds/player         command that plays a WAV file (default aplay or paplay when present)
//   ports/COMn, ports/LPTn    device path of a port name (defaults /dev/ttyS<n-1>, /dev/usb/lp<n-1>)
//   ports/PRN             device of the "PRN" printer port (default the LPT1 device)
//   printer/write_timeout_ms  how long a printer device or print queue may keep a label
//                         waiting (default 10000)
//   labels/confirmation_ms    the label job's confirmation flash per label (default 800)
//   labels/bookkeeping_lock_timeout_ms  how long recording a layout's use may wait for its
//                         locked row before it is given up (default 500)
//   labels/undo_lock_timeout_ms  how long undoing an unprinted box may wait for a lock on it,
//                         per attempt (default 3000)
//   paths/temp            the station's private temporary folder (see tempDir)
//   paths/data            folder of sound and translation files (default the executable's)
//
// Safe from several threads at once: the file is read once into a snapshot that readers
// share; reload() swaps in a new one.

#include <QString>

namespace station {

class Settings {
public:
    static QString value(const QString &key, const QString &defaultValue = QString());
    static QString iniPath();
    // Forgets the cached file (after STATION_CONFIG changed, in tests).
    static void reload();

    // Device path of a serial or parallel port name ("COM3" -> /dev/ttyS2); a name starting
    // with '/' is already a path. Empty for names that are not COMn/LPTn/paths.
    static QString devicePath(const QString &portName);
    // The station's private temporary folder (without trailing slash): "paths/temp" when set
    // and not empty, else saida-producao in the session's runtime folder ($XDG_RUNTIME_DIR),
    // else saida-producao-<user id> in the system's temporary folder. Created with mode 0700
    // when missing. Throws station::Error when it is a symbolic link, not a folder, owned by
    // another user or writable by group or others: port settings and device paths kept there
    // must not come from someone else.
    static QString tempDir();
    // Creates `dir` (mode 0700, parents as needed) when missing and checks it as tempDir
    // does; throws station::Error when it cannot be used.
    static void ensurePrivateDir(const QString &dir);
};

} // namespace station
