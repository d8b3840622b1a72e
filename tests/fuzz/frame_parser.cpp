// Fuzz target: the configurable frame parser (TBalanca). The input's first bytes set the
// parser up as a plant engineer might (positions, sizes, decimals, stability rule, protocol,
// start and end characters, negative values included); the rest is a stream received in pieces,
// cut into frames by geraStringLeitura and evaluated by processarString, and also evaluated as
// frames directly. Properties: no crash, no undefined behaviour, a weight read is finite, the
// cutter holds a bounded text, and reinicia() forgets the half frame.

#include "fuzz_input.h"
#include "scale/frame_parser.h"

#include <cmath>

using station::TBalanca;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(qint16(in.small()));
    b.setCaracterPesoEstavel(QString(QChar(char16_t(in.byte()))));
    b.setPosicaoInicioPeso(qint16(in.small()));
    b.setTamanhoPeso(qint16(in.small()));
    b.setCasasDecimaisPeso(qint16(in.small() % 12));
    b.setUtilizaEstabilizacaoBalanca(qint16(in.byte() % 3));
    b.setQuantidadeVerificacoesPeso(qint16(in.small()));
    b.setUtilizaProtocoloPrt1(in.byte() & 1);
    b.setProtocoloCapturaPeso(qint16(in.byte() % 3));
    b.setTamanhoBuffer(qint16(in.small()));
    b.setCaracterInicioString(in.byte());
    b.setCaracterFimString(in.byte());
    b.setFormaEnvioPeso(qint16(in.byte() % 2));
    b.setPosicaoInicioIndicadorPesagem(qint16(in.small()));
    const int piece = 1 + in.byte() % 32;
    const QString stream = in.latin1Rest();

    for (qsizetype at = 0; at < stream.size(); at += piece) {
        for (QString frame = b.geraStringLeitura(stream.mid(at, piece)); !frame.isEmpty();
             frame = b.geraStringLeitura(QString())) {
            b.processarString(frame);
            if (b.PesoLido())
                fuzz::check(std::isfinite(double(b.Peso())), "a weight read is finite");
        }
        fuzz::check(b.StringSerial().size() <= 200 + piece + 128, "the cutter's text stays bounded");
    }
    b.reinicia();
    fuzz::check(b.StringSerial().isEmpty(), "reinicia drops the half frame");
    // The same text as frames of their own (the serial splitter's packets).
    for (const QString &frame : stream.split(QChar(13))) {
        b.processarString(frame);
        if (b.PesoLido())
            fuzz::check(std::isfinite(double(b.Peso())), "a weight read is finite");
    }
    b.processarString(QVariant());
    b.processarString(QVariant(stream.left(64)));
    return 0;
}
