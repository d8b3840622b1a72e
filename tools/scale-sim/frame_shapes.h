#pragma once
// The frames a simulated scale sends, in the shapes the station's reading routines expect.
// Positions below count from the start character as 1 (a serial packet keeps it; a TCP frame
// cut from the stream does not, so there every position is one less).
//
//   generic   START status WWWWWW END            status 2, weight 3, length 6
//   toledo    START "0" status " " WWWWWW END    status 3, weight 5, length 6
//   lider     START WWW.WWW status END           weight with its decimal point, END = ETX
//   libratek  START body(25) END                 body: status, " 0001", blanks to 18,
//                                                weight with its point in 19..25
//   digitron  START status " " WWWWWW END        status 2, weight 4, length 6
//
// WWWWWW: the weight times 10^decimals, zero-padded. Status: the stable character, or the
// unstable one.

#include <QByteArray>
#include <QString>

namespace scalesim {

enum class Model { Generic, Toledo, Lider, LibraTek, Digitron };

struct FrameFormat {
    Model model = Model::Generic;
    int decimals = 3;
    char stableChar = 'E';
    char unstableChar = 'O';
    int startCode = 2;
    int endCode = 13;
};

bool modelFromName(const QString &name, Model &model);
// The end character a model uses unless told otherwise (ETX for lider, CR for the others).
int defaultEndCode(Model model);
QByteArray buildFrame(const FrameFormat &format, double weight, bool stable);

} // namespace scalesim
