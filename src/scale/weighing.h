#pragma once
// The weighing state the station's scale routines share: the new-weighing mark, the
// stability slots and their counters, the scale-file switch mark, the frame part being
// examined and the net weight to record. Plain values; the routines that move them live
// beside this header, and the station window holds one EstadoPesagem as part of its state.

#include <QString>

namespace station {

struct EstadoPesagem {
    // A new weighing may become confirmable (cleared after each issued box).
    bool Nova_Pesagem = false;
    // The last weight read from the scale file.
    double nPeso = 0;
    // The readings compared for stability.
    double nPeso1 = 0, nPeso2 = 0, nPeso3 = 0, npeso4 = 0;
    // Next slot: scale file (three slots), Lider routine (four), two-slot routines.
    int contador = 0, contador1 = 0, contador2 = 0;
    // 1 from the moment the weighing switch is turned on until a reading at or below the
    // product's lower limit.
    double ligou = 0;
    // The part of the current frame a model routine examines.
    QString Linha;
    // Net weight to record.
    double Peso_Gravar = 0;

    // Distinct values so that no equality holds until fresh readings fill the slots.
    void reiniciaSlots(bool incluiQuarto = false)
    {
        nPeso1 = 1;
        nPeso2 = 2;
        nPeso3 = 3;
        if (incluiQuarto)
            npeso4 = 4;
    }
    // After each issued box.
    void limpaSlots()
    {
        nPeso1 = 0;
        nPeso2 = 0;
        nPeso3 = 0;
    }
};

} // namespace station
