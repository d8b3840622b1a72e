#pragma once
// The frames a simulated scale sends, byte for byte as the indicators' makers publish them.
// Positions below count from the first byte of the frame as 1.
//
//   generic   START status WWWWWW END                     status 2, weight 3, length 6
//   toledo    STX SWA SWB SWC WWWWWW TTTTTT CR checksum    status words of a Toledo-type
//             continuous output: SWA the decimals, SWB net/negative/out of range/motion
//             bits, SWC a space; weight and tare in 6 digits each; the checksum the two's
//             complement of the 7-bit sum of the bytes before it (may itself be STX)
//   prix      STX ddddd ETX                               a polled indicator's answer: 5
//             digits when stable, IIIII in motion, NNNNN negative, SSSSS overload
//   lider     SOH WWWWW. SP status STX                    the weight with its point, E stable,
//             I unstable
//   libratek  S,BBB.BBB,TTT.TTT,LLL.LLL CR LF             WT1000 style: 0 stable, 1 unstable;
//             gross, tare and net in 7 characters each with the point (and a sign)
//   wt3000    ST,GS,+   0.298  kg CR LF                   WT3000 style: ST stable, US
//             unstable, OL overload; GS gross, NT net; sign, weight with its point, unit
//   digitron  status WW.WWW CR                            status byte, weight of 6 characters
//             with its point
//
// WWWWWW: the weight times 10^decimals, zero-padded. The generic and Digitron status is the
// stable character, or the unstable one.

#include <QByteArray>
#include <QString>

namespace scalesim {

enum class Model { Generic, Toledo, Prix, Lider, LibraTek, Wt3000, Digitron };

struct FrameFormat {
    Model model = Model::Generic;
    int decimals = 3;
    char stableChar = 'E';
    char unstableChar = 'O';
    int startCode = 2;
    int endCode = 13;
    bool checksum = true;   // toledo: the checksum byte after CR
};

bool modelFromName(const QString &name, Model &model);
// The start and end characters a model uses unless told otherwise.
int defaultStartCode(Model model);
int defaultEndCode(Model model);
QByteArray buildFrame(const FrameFormat &format, double weight, bool stable, double tare = 0,
                      bool overload = false);
// The Toledo-type checksum of `bytes`: two's complement of their 7-bit sum.
char toledoChecksum(const QByteArray &bytes);

} // namespace scalesim
